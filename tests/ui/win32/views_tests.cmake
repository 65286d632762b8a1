# views_tests.cmake: the tests of quillbrook_ui_win32_views: real windows, painted and read back,
# driven by real messages, on the virtual clock. Under Wine they run on a desktop of their own with
# Wine's null graphics driver (null_desktop_run.cpp): no X display is needed.
enable_language(RC)

# Starts a test program on a desktop of Wine's null driver; CTest runs it through Wine.
add_executable(null_desktop_run ${CMAKE_CURRENT_LIST_DIR}/null_desktop_run.cpp)
target_include_directories(null_desktop_run PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(null_desktop_run PRIVATE UNICODE _UNICODE)
target_link_options(null_desktop_run PRIVATE -municode)
set_target_properties(null_desktop_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                  ${CMAKE_CURRENT_BINARY_DIR})

# The reference the GIF decoding is held to: the status GIFs as Pillow composes them, made at
# build time by the host's Python, which Debian's python3-pil provides.
set(stream_gifs)
foreach(number RANGE 0 4)
  list(APPEND stream_gifs ${PROJECT_SOURCE_DIR}/assets/streams/STREAM${number}.gif)
endforeach()
set(gif_reference ${CMAKE_CURRENT_BINARY_DIR}/generated/gif_reference.h)
add_custom_command(
  OUTPUT ${gif_reference}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/gif_reference.py ${gif_reference}
          ${stream_gifs}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gif_reference.py ${stream_gifs}
  COMMENT "Composing the reference frames of the status GIFs with Pillow"
  VERBATIM)

# Run, and listed, through the runner: the emulator is what CTest and the test discovery put
# before the program, taken from this variable as the target is made.
set(wine_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${wine_emulator};${CMAKE_CURRENT_BINARY_DIR}/null_desktop_run.exe")
# Its files see the wide Win32 calls (UNICODE) without the min and max macros, which the shared
# precompiled headers were not made with: these tests parse GoogleTest's headers themselves.
set(shared_test_pch ${QUILLBROOK_TEST_PCH})
set(QUILLBROOK_TEST_PCH "")
quillbrook_add_test(ui_win32_views_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/views_test_main.cpp
          ${CMAKE_CURRENT_LIST_DIR}/gif_decoder_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/hint_display_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/status_picture_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/text_fit_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/window_test_helpers.cpp
          ${CMAKE_CURRENT_LIST_DIR}/window_test_helpers.h
          ${CMAKE_CURRENT_LIST_DIR}/views_tests.rc
          ${gif_reference}
  LABELS widget
  LIBS quillbrook_ui_win32_views quillbrook_test_support gdi32 user32
  COST 15)
set(CMAKE_CROSSCOMPILING_EMULATOR "${wine_emulator}")
set(QUILLBROOK_TEST_PCH ${shared_test_pch})
target_include_directories(ui_win32_views_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
# windres finds the GIFs named in the .rc through the include path, relative to the project.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/views_tests.rc PROPERTIES
                            INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
target_compile_definitions(ui_win32_views_tests PRIVATE UNICODE _UNICODE NOMINMAX)
add_dependencies(ui_win32_views_tests null_desktop_run)
