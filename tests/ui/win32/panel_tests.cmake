# panel_tests.cmake: the tests of the Windows panel and its program.
