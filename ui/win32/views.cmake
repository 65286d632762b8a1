# views.cmake: the library quillbrook_ui_win32_views.
