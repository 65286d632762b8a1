// program_lookup_win.cpp: program lookup on Windows, over ';'-separated PATH entries.
#include "process/program_lookup.h"

#include <windows.h>

#include "base/path_text.h"
#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

// A NUL would cut the path short where the system sees it, and name another file.
bool HoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Windows has no execute permission: any regular file will do, the system refusing later what is
// no program. Opened rather than asked for its attributes, so that a symbolic link is followed and
// a device name ("NUL", "COM1.exe" on older Windows) is told from a file.
bool IsRegularFile(const std::string& path) {
  // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it fails here.
  const UniqueHandle file(::CreateFileW(WideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK;
}

// As cmd.exe does, an entry may be quoted ("C:\Program Files\avrdude"): a quote is never part of a
// Windows path.
std::string_view Unquoted(std::string_view entry) {
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
    return entry.substr(1, entry.size() - 2);
  }
  return entry;
}

std::optional<std::string> FindIn(std::string_view directory, std::string_view name) {
  // A relative directory would make the result depend on the current directory.
  if (!IsAbsolutePath(directory) || HoldsNul(directory)) {
    return std::nullopt;
  }
  const std::string candidate = WithTrailingSeparator(directory) + std::string(name);
  if (IsRegularFile(candidate)) {
    return candidate;
  }
  return std::nullopt;
}

// The file a bare program name stands for: "avrdude" is "avrdude.exe", as CreateProcess and the
// command shell read it; a name with an extension is the file's whole name.
std::string WithProgramExtension(std::string_view name) {
  std::string file(name);
  if (file.find('.') == std::string::npos) {
    file += ".exe";
  }
  return file;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view name, std::string_view programDirectory,
                                       std::string_view searchPath) {
  if (name.empty() || HoldsNul(name)) {
    return std::nullopt;
  }
  // A path is taken as it is, extension and all; a drive ("C:avrdude.exe") makes a path too,
  // relative to that drive's current directory, which is never searched.
  if (name.find_first_of("/\\:") != std::string_view::npos) {
    if (IsAbsolutePath(name) && IsRegularFile(std::string(name))) {
      return std::string(name);
    }
    return std::nullopt;
  }
  const std::string file = WithProgramExtension(name);
  if (std::optional<std::string> found = FindIn(programDirectory, file)) {
    return found;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = searchPath.find(';', start);
    const std::string_view entry = searchPath.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (std::optional<std::string> found = FindIn(Unquoted(entry), file)) {
      return found;
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    start = end + 1;
  }
}

}  // namespace quillbrook
