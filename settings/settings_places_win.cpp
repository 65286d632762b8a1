// settings_places_win.cpp: the program's file from GetModuleFileNameW, the user's config in
// %APPDATA%.
#include "settings/settings_places.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/path_text.h"
#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"

namespace quillbrook {

std::string ProgramFile() {
  // A path longer than the buffer is cut and reported with the buffer's size: grow it until the
  // whole path fits, as a long path of a program unpacked deep in a project tree needs.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    if (length < buffer.size()) {
      return Utf8FromWide(std::wstring_view(buffer.data(), length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool ProgramDirectoryKeepsSettings(const std::string& programDirectory) {
  if (programDirectory.empty()) {
    return false;
  }
  // The access rules of a directory decide only at a write: a file made and removed at once asks
  // them. Under Program Files an ordinary user gets no such file, and the settings move to
  // %APPDATA%.
  const std::wstring probe = WideFromUtf8(JoinPath(
      programDirectory, ".quillbrook-write-probe-" + std::to_string(::GetCurrentProcessId())));
  const UniqueHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr));
  return file.valid();
}

std::string UserConfigDirectory() {
  const DWORD size = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", value.data(), size);
  if (length == 0 || length >= size) {
    return {};
  }
  value.resize(length);
  const std::string directory = Utf8FromWide(value);
  return IsAbsolutePath(directory) ? directory : std::string();
}

}  // namespace quillbrook
