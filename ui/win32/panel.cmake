# panel.cmake: the program quillbrook.exe: the panel window, its controls, the views of the core
# over them, the timers, the hand-over to the main thread, the claim on the settings file, the
# close rules and wWinMain. The controls are children of a client-area child window of the panel,
# which fills the panel's client area inside its frame, each with the id 1000 + its index in the
# control table and placed at the table's client coordinates.
enable_language(RC)

# The buttons' pictures as BMP files for the resource compiler, from the PNGs of the assets. The
# system interpreter: the one with PIL.
set(quillbrook_bitmap_pngs)
set(quillbrook_bitmap_bmps)
foreach(number RANGE 0 25)
  if(NOT number EQUAL 6 AND NOT number EQUAL 22)
    list(APPEND quillbrook_bitmap_pngs ${PROJECT_SOURCE_DIR}/assets/bitmaps/BITMAP${number}.png)
    list(APPEND quillbrook_bitmap_bmps ${CMAKE_CURRENT_BINARY_DIR}/bitmaps/BITMAP${number}.bmp)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${quillbrook_bitmap_bmps}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/convert_bitmaps.py
          ${CMAKE_CURRENT_BINARY_DIR}/bitmaps ${quillbrook_bitmap_pngs}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/convert_bitmaps.py ${quillbrook_bitmap_pngs}
  COMMENT "Converting the button pictures to BMP")
add_custom_target(quillbrook_win32_bitmaps DEPENDS ${quillbrook_bitmap_bmps})

# The resources as an object library: the program and the window's tests both carry them, since
# the window loads its pictures from the running program.
add_library(quillbrook_win32_resources OBJECT ${CMAKE_CURRENT_LIST_DIR}/quillbrook.rc)
target_include_directories(quillbrook_win32_resources PRIVATE ${PROJECT_SOURCE_DIR}
                           ${CMAKE_CURRENT_BINARY_DIR}/bitmaps)
set(quillbrook_resource_files ${quillbrook_bitmap_bmps} ${CMAKE_CURRENT_LIST_DIR}/quillbrook.manifest
    ${CMAKE_CURRENT_LIST_DIR}/resource_ids.h ${PROJECT_SOURCE_DIR}/assets/icons/ICON0.ico)
foreach(number RANGE 0 4)
  list(APPEND quillbrook_resource_files ${PROJECT_SOURCE_DIR}/assets/streams/STREAM${number}.gif)
endforeach()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/quillbrook.rc PROPERTIES
                            OBJECT_DEPENDS "${quillbrook_resource_files}")
add_dependencies(quillbrook_win32_resources quillbrook_win32_bitmaps)
target_compile_definitions(quillbrook_win32_resources PRIVATE
  QUILLBROOK_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  QUILLBROOK_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QUILLBROOK_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  QUILLBROOK_VERSION=${PROJECT_VERSION})

add_library(quillbrook_ui_win32_panel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/close_in_turn_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/close_in_turn_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/console_output_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_output_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/control_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/control_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/drop_down_list_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drop_down_list_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/hex_path_edit_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/hex_path_edit_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/image_button_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/image_button_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/info_link_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/info_link_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/main_thread_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/main_thread_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/message_window_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_window_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/panel_claim_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_claim_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/panel_program_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_program_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/panel_views_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_views_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/panel_window_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/panel_window_win32.h
  ${CMAKE_CURRENT_LIST_DIR}/timer_factory_win32.cpp ${CMAKE_CURRENT_LIST_DIR}/timer_factory_win32.h)
target_link_libraries(quillbrook_ui_win32_panel PUBLIC quillbrook_core quillbrook_ui_shared
                      quillbrook_ui_win32_views comctl32 shell32 ole32 gdi32 user32)

add_executable(quillbrook WIN32 ${CMAKE_CURRENT_LIST_DIR}/main_win32.cpp
               $<TARGET_OBJECTS:quillbrook_win32_resources>)
target_link_libraries(quillbrook PRIVATE quillbrook_ui_win32_panel)
target_compile_definitions(quillbrook PRIVATE QUILLBROOK_VERSION="${PROJECT_VERSION}")
# wWinMain: the command line in UTF-16, whole.
target_link_options(quillbrook PRIVATE -municode)
set_target_properties(quillbrook PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
