// ini_file_io_win.cpp: the settings file's replacements on Windows: a lock on a byte range far
// past any file's end, a hidden file beside it moved over it with MoveFileExW, in place where a
// move would split the file's links or cannot be made.
#include "settings/ini_file_io.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/file_facts.h"
#include "base/path_utf8.h"
#include "base/unique_handle_win.h"
#include "settings/write_waits.h"

namespace quillbrook {
namespace {

// Windows locks are mandatory for the bytes they cover: locking a range no file reaches lets every
// reader and editor go on, while writers of this program still take turns on it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

bool ReadAll(HANDLE file, std::string& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    out.append(buffer, got);
  }
}

bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
    DWORD put = 0;
    if (!::WriteFile(file, data.data(), chunk, &put, nullptr) || put == 0) {
      return false;
    }
    data.remove_prefix(put);
  }
  return true;
}

// Our writers' turn, waited for at most kWaitLimit: released when the handle closes.
bool LockForWriting(HANDLE file, WaitClock& clock) {
  return RetryUntil(
      [file] {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                            &at) != 0;
      },
      kWaitLimit, clock);
}

std::int64_t Nanoseconds(FILETIME time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;  // 100 ns since 1601, as FileVersionOf has it
}

FileVersion VersionOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileVersion{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     Nanoseconds(info.ftLastWriteTime)};
}

// Waits, on `clock`, until the open version has been left alone for the settle time (or the wait
// limit is spent); a version this process wrote is used at once.
bool WaitUntilFileQuiet(HANDLE file, WaitClock& clock) {
  return WaitUntilQuiet(
      [file]() -> std::optional<FileLook> {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(file, &info)) {
          return std::nullopt;
        }
        FILETIME now{};
        ::GetSystemTimePreciseAsFileTime(&now);
        return FileLook{VersionOf(info), std::chrono::nanoseconds(
                                             Nanoseconds(now) - Nanoseconds(info.ftLastWriteTime))};
      },
      clock);
}

// The new version written over the old one's bytes, under the lock: the way left where a move
// cannot be made or would split the file's links.
FileReplaced WriteInPlace(HANDLE file, const std::optional<FileVersion>& read,
                          std::string_view bytes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info) || VersionOf(info) != read) {
    return FileReplaced::kChangedMeanwhile;
  }
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !WriteAll(file, bytes) ||
      !::SetEndOfFile(file) || !::FlushFileBuffers(file)) {
    return FileReplaced::kFailed;
  }
  if (::GetFileInformationByHandle(file, &info)) {
    RememberOwnVersion(VersionOf(info), std::string(bytes));
  }
  return FileReplaced::kDone;
}

// A name beside the file that no other writer of this or another process picks at the same time.
std::wstring TemporaryNameFor(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(::GetTickCount64()) + L"." +
                              std::to_wstring(counter.fetch_add(1));
  return (target.parent_path() / (L"." + target.filename().wstring() + L"." + unique)).wstring();
}

}  // namespace

FileReplaced ReplaceFileVersion(const std::string& path, const NextVersion& next,
                                WaitClock& clock) {
  const std::filesystem::path target = PathFromUtf8(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);

  std::optional<std::string> content;
  std::optional<FileVersion> readVersion;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  bool inPlace = false;
  // Opened for writing: a read-only file (its own attribute, or a right the user lacks) stays as
  // it is.
  UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD why = ::GetLastError();
    if (why != ERROR_FILE_NOT_FOUND) {
      return FileReplaced::kFailed;
    }
    // Missing: created below without replacing anything that appears meanwhile.
  } else {
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !LockForWriting(file.get(), clock)) {
      return FileReplaced::kFailed;
    }
    // The lock is on the version that was there when it was opened; one moved over it meanwhile
    // is another version, read anew.
    BY_HANDLE_FILE_INFORMATION locked{};
    if (!::GetFileInformationByHandle(file.get(), &locked) ||
        (locked.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      // The attribute binds every user, as the profile functions have it, also where the file
      // system behind it would let this one write.
      return FileReplaced::kFailed;
    }
    readVersion = FileVersionOf(path);
    const std::uint64_t lockedIndex =
        (static_cast<std::uint64_t>(locked.nFileIndexHigh) << 32) | locked.nFileIndexLow;
    if (!readVersion || readVersion->file != lockedIndex ||
        readVersion->volume != locked.dwVolumeSerialNumber) {
      return FileReplaced::kChangedMeanwhile;
    }
    // Lines appended to our own version are no save under way; anything else is read again once
    // it has settled.
    std::string bytes;
    const LARGE_INTEGER start{};
    if (!ReadAll(file.get(), bytes) ||
        (!ExtendsOwnVersion(VersionOf(locked), bytes) &&
         (!WaitUntilFileQuiet(file.get(), clock) ||
          !::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) ||
          !ReadAll(file.get(), bytes)))) {
      return FileReplaced::kFailed;  // writing what could not be read would lose it
    }
    content = std::move(bytes);
    readVersion = FileVersionOf(path);
    attributes =
        locked.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attributes == 0) {
      attributes = FILE_ATTRIBUTE_NORMAL;
    }
    // Another name for the same file would be split off from it by a move.
    inPlace = locked.nNumberOfLinks > 1;
  }
  const std::optional<std::string> bytes = next(content);
  if (!bytes) {
    return FileReplaced::kFailed;
  }

  // The new version goes into a file of its own beside the old one; a full disk or a failure here
  // leaves the old version whole.
  if (inPlace) {
    return WriteInPlace(file.get(), readVersion, *bytes);
  }
  const std::wstring temporary = TemporaryNameFor(target);
  {
    const UniqueHandle fresh(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           attributes, nullptr));
    if (!fresh.valid()) {
      // A folder the user may not write still holds a file the user may: written in place.
      return content && ::GetLastError() == ERROR_ACCESS_DENIED
                 ? WriteInPlace(file.get(), readVersion, *bytes)
                 : FileReplaced::kFailed;
    }
    if (!WriteAll(fresh.get(), *bytes) || !::FlushFileBuffers(fresh.get())) {
      ::DeleteFileW(temporary.c_str());
      return FileReplaced::kFailed;
    }
  }
  // Replaced only if the file is still the version read: another writer's version is read anew.
  const std::optional<FileVersion> now = FileVersionOf(path);
  if (content ? now != readVersion : now.has_value()) {
    ::DeleteFileW(temporary.c_str());
    return FileReplaced::kChangedMeanwhile;
  }
  // A file open in another process without delete sharing cannot be replaced; ours is closed
  // first. The version check above leaves only the moment between them to another writer.
  file.Reset();
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (content ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
    const DWORD why = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS ? FileReplaced::kChangedMeanwhile
                                                                   : FileReplaced::kFailed;
  }
  if (const std::optional<FileVersion> written = FileVersionOf(path)) {
    RememberOwnVersion(*written, *bytes);
  }
  return FileReplaced::kDone;
}

bool CreateFileIfMissing(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target = PathFromUtf8(path);
  std::error_code error;
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), error);
  }
  // CREATE_NEW: a file that appears meanwhile (another instance, the user's editor) is never
  // overwritten.
  const UniqueHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      return false;
    }
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
}

}  // namespace quillbrook
