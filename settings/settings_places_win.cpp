// settings_places_win.cpp: the program's file from GetModuleFileNameW, the user's config in
// %APPDATA%, the install folders from the shell.
#include "settings/settings_places.h"

#include <windows.h>
// After windows.h, which the shell's headers need.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "base/path_text.h"
#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"
#include "settings/settings_places_win.h"

namespace quillbrook {
namespace {

std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
    path.pop_back();
  }
  return path;
}

// A folder the shell knows by id, "" when it names none (as Program Files (x86) on 32-bit Windows).
std::string KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::string folder = SUCCEEDED(result) && path != nullptr ? Utf8FromWide(path) : std::string();
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace

bool IsPathInsideFolder(std::string_view path, std::string_view folder) {
  if (!IsAbsolutePath(path) || !IsAbsolutePath(folder)) {
    return false;
  }
  std::wstring inner = WideFromUtf8(path);
  std::wstring outer = WithoutTrailingSeparators(WideFromUtf8(folder));
  for (std::wstring* text : {&inner, &outer}) {
    for (wchar_t& c : *text) {
      c = c == L'/' ? L'\\' : c;
    }
  }
  if (outer.empty() || inner.size() < outer.size()) {
    return false;
  }
  // The file system's own rule for letter case, which takes in every letter, not ASCII alone.
  const bool samePrefix =
      ::CompareStringOrdinal(inner.data(), static_cast<int>(outer.size()), outer.data(),
                             static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL;
  return samePrefix && (inner.size() == outer.size() || inner[outer.size()] == L'\\');
}

std::vector<std::string> ProgramFilesFolders() {
  std::vector<std::string> folders;
  for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86}) {
    std::string folder = KnownFolder(*id);
    if (!folder.empty()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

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
  // An installed program keeps its settings in %APPDATA% even where its folder takes a file, as it
  // does for an administrator and under Wine: one user's settings there would be every user's, and
  // the uninstaller would leave them behind.
  for (const std::string& folder : ProgramFilesFolders()) {
    if (IsPathInsideFolder(programDirectory, folder)) {
      return false;
    }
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

// Stored settings do not depend on the case: the file system ignores it, and a folder a program
// made as "quillbrook" is found as this one.
std::string_view UserSettingsFolder() {
  return "Quillbrook";
}

}  // namespace quillbrook
