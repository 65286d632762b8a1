# views_tests.cmake: the tests of quillbrook_ui_win32_views.
