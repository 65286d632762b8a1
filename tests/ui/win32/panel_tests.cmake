# panel_tests.cmake: the tests of the Windows panel and its program.
#
# They create real windows, on a desktop of Wine's null graphics driver through the runner of
# views_tests.cmake (null_desktop_run): no X display is needed. The window's pictures come from the
# program's resources, which the tests carry too.
set(panel_wine_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${panel_wine_emulator};${CMAKE_CURRENT_BINARY_DIR}/null_desktop_run.exe")
quillbrook_add_test(win32_panel_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/close_in_turn_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/console_output_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/main_thread_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/message_pump.cpp ${CMAKE_CURRENT_LIST_DIR}/message_pump.h
          ${CMAKE_CURRENT_LIST_DIR}/panel_claim_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/panel_program_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/panel_window_win32_tests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/timer_factory_win32_tests.cpp
          $<TARGET_OBJECTS:quillbrook_win32_resources>
  LABELS widget
  LIBS quillbrook_ui_win32_panel quillbrook_test_support
  COST 15)
set(CMAKE_CROSSCOMPILING_EMULATOR "${panel_wine_emulator}")
add_dependencies(win32_panel_tests null_desktop_run)
