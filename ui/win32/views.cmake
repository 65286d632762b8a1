# views.cmake: the library quillbrook_ui_win32_views: the status picture and its animation, the
# hints, the fonts and the fitting of texts, drawn with GDI over what ui/ shares.
add_library(quillbrook_ui_win32_views STATIC
  ${CMAKE_CURRENT_LIST_DIR}/control_fonts_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/control_fonts_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/gif_decoder_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_decoder_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/hint_display_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/hint_display_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/resource_ids.h
  ${CMAKE_CURRENT_LIST_DIR}/status_animation_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_animation_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/status_picture_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_picture_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/text_fit_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/text_fit_win32.h)
# Unicode throughout: every call takes UTF-16, the program's UTF-8 is converted at the call.
target_compile_definitions(quillbrook_ui_win32_views PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                             NOMINMAX)
# comctl32: the window subclassing of the hints; windowscodecs, ole32 and uuid: the GIF reader.
target_link_libraries(quillbrook_ui_win32_views
  PUBLIC quillbrook_ui_shared quillbrook_flash quillbrook_base
  PRIVATE gdi32 user32 comctl32 windowscodecs ole32 oleaut32 uuid)
