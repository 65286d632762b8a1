# panel.cmake: the program quillbrook.exe.
