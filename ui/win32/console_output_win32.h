// console_output_win32.h: the few lines a GUI program prints, to the console it was started from.
#pragma once

#include <windows.h>

#include <string>

namespace quillbrook {

// Writes UTF-8 text to the program's standard output or error (STD_OUTPUT_HANDLE,
// STD_ERROR_HANDLE): to the file or pipe it was started with when there is one, else to the
// console of the process that started it. A GUI program has no console of its own; started from
// none, the text goes nowhere, which is all a double-click can expect. False when it went nowhere.
bool WriteToConsole(DWORD standardHandle, const std::string& text);

}  // namespace quillbrook
