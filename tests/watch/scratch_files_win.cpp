// scratch_files_win.cpp: the writes and counts of scratch_files.h on Windows: WriteFile on
// CreateFileW handles, the threads from a Toolhelp snapshot, the handles as the process counts
// them.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <system_error>

#include "tests/watch/scratch_files.h"

namespace quillbrook::testing {
namespace {

bool WriteOnce(const std::filesystem::path& file, DWORD access, DWORD disposition,
               std::string_view content) {
  const HANDLE handle =
      ::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool wrote = ::WriteFile(handle, content.data(), static_cast<DWORD>(content.size()),
                                 &written, nullptr) != 0;
  const bool closed = ::CloseHandle(handle) != 0;
  return wrote && written == content.size() && closed;
}

}  // namespace

bool WriteFile(const std::filesystem::path& file, std::string_view content) {
  return WriteOnce(file, GENERIC_WRITE, CREATE_ALWAYS, content);
}

bool AppendOnce(const std::filesystem::path& file, std::string_view content) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end, as O_APPEND's does.
  return WriteOnce(file, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_EXISTING, content);
}

std::vector<std::uint64_t> ThreadIds() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateToolhelp32Snapshot");
  }
  std::vector<std::uint64_t> ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) {
      ids.push_back(entry.th32ThreadID);
    }
  }
  ::CloseHandle(snapshot);
  return ids;
}

std::uint64_t CurrentThreadId() {
  return ::GetCurrentThreadId();
}

std::size_t CountOpenDescriptors() {
  DWORD handles = 0;
  if (!::GetProcessHandleCount(::GetCurrentProcess(), &handles)) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "GetProcessHandleCount");
  }
  return handles;
}

}  // namespace quillbrook::testing
