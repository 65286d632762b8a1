// file_facts_win.cpp: whole-file reads and file versions from CreateFileW, ReadFile and
// GetFileInformationByHandle.
#include "base/file_facts.h"

#include <windows.h>

#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"

namespace quillbrook {
namespace {

// Shared with every other reader and writer: reading must never stand in an editor's way.
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Files only: a device (a COM port, a pipe) is refused, as is a directory, which CreateFileW does
// not open without FILE_FLAG_BACKUP_SEMANTICS.
bool IsRegularFile(HANDLE file) {
  return ::GetFileType(file) == FILE_TYPE_DISK;
}

std::int64_t Nanoseconds(FILETIME time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;  // 100 ns since 1601
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const UniqueHandle file(OpenForReading(path));
  if (!file.valid() || !IsRegularFile(file.get())) {
    return std::nullopt;
  }
  std::string content;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    content.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      return std::nullopt;
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer, got);
  }
}

std::optional<FileVersion> FileVersionOf(const std::string& path) {
  const UniqueHandle file(OpenForReading(path));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  return FileVersion{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     Nanoseconds(info.ftLastWriteTime)};
}

}  // namespace quillbrook
