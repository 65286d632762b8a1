// console_output_win32.cpp: the few lines a GUI program prints, to the console it was started from.
#include "ui/win32/console_output_win32.h"

#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

bool Usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != FALSE) {
    // A console takes UTF-16 whatever its code page; UTF-8 bytes would come out as the code
    // page's characters.
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           FALSE;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                  nullptr) == FALSE ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool WriteToConsole(DWORD standardHandle, const std::string& text) {
  // Redirected (`quillbrook --version > file`, a pipe): the handle came with the start.
  if (HANDLE inherited = GetStdHandle(standardHandle); Usable(inherited)) {
    return WriteAll(inherited, text);
  }
  static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
  if (!attached) {
    return false;
  }
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool written = WriteAll(console, text);
  CloseHandle(console);
  return written;
}

}  // namespace quillbrook
