// serial_port_touch_win.cpp: the 1200-baud touch through the Win32 communications calls.
#include <windows.h>

#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"
#include "ports/serial_port_touch.h"

namespace quillbrook {

namespace {

std::string SystemText(const char* what, DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", length);
  ::LocalFree(text);
  // The system's texts end in a full stop and a line break, which the status line does without.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) {
    message = L"error " + std::to_wstring(error);
  }
  return std::string(what) + ": " + Utf8FromWide(message);
}

std::string OpenFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "port not found - is the board plugged in?";
    // Windows opens a COM port for one program at a time and tells the second it has no access.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "port busy - is another program using it?";
    default:
      return SystemText("the port could not be opened", error);
  }
}

// A device without modem lines refuses their drop: the drivers of Windows say so with
// ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION or ERROR_INVALID_PARAMETER, and Wine's, over a
// pseudo-terminal, fails the drop of DTR without a code at all.
bool HasNoModemLines(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_INVALID_PARAMETER || error == ERROR_SUCCESS;
}

}  // namespace

std::string TouchAt1200Baud(const std::string& port) {
  // The device namespace takes COM10 and above too, which the plain name does not reach.
  const std::wstring path = L"\\\\.\\" + WideFromUtf8(port);
  UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  if (!handle.valid()) {
    return OpenFailure(::GetLastError());
  }
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!::GetCommState(handle.get(), &settings)) {
    return SystemText("the port's settings could not be read", ::GetLastError());
  }
  settings.BaudRate = CBR_1200;
  // The lines go down with the new speed; the drop below is the same again, said outright, for a
  // driver that takes the control setting only as how to run the lines while data flows.
  settings.fDtrControl = DTR_CONTROL_DISABLE;
  settings.fRtsControl = RTS_CONTROL_DISABLE;
  if (!::SetCommState(handle.get(), &settings)) {
    return SystemText("the port could not be set to 1200 baud", ::GetLastError());
  }
  // The board's USB stack sees the line state change; at 1200 baud with DTR low it restarts.
  for (const DWORD drop : {CLRDTR, CLRRTS}) {
    if (!::EscapeCommFunction(handle.get(), drop)) {
      const DWORD error = ::GetLastError();
      if (!HasNoModemLines(error)) {
        return SystemText("the port's modem lines could not be dropped", error);
      }
    }
  }
  HANDLE closing = handle.Release();
  if (!::CloseHandle(closing)) {
    return SystemText("the port could not be closed", ::GetLastError());
  }
  return {};
}

}  // namespace quillbrook
