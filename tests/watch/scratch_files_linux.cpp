// scratch_files_linux.cpp: the writes and counts of scratch_files.h on Linux: write(2) on open(2)
// descriptors, the threads and descriptors as /proc lists them.
#include <fcntl.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <system_error>

#include "tests/watch/scratch_files.h"

namespace quillbrook::testing {
namespace {

bool WriteOnce(const std::filesystem::path& file, int flags, std::string_view content) {
  const int fd = ::open(file.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const ssize_t written = ::write(fd, content.data(), content.size());
  const bool closed = ::close(fd) == 0;
  return written == static_cast<ssize_t>(content.size()) && closed;
}

std::size_t CountEntries(const char* directory) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) {
    throw std::system_error(error, directory);
  }
  return static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

}  // namespace

bool WriteFile(const std::filesystem::path& file, std::string_view content) {
  return WriteOnce(file, O_CREAT | O_TRUNC, content);
}

bool AppendOnce(const std::filesystem::path& file, std::string_view content) {
  return WriteOnce(file, O_APPEND, content);
}

std::vector<std::uint64_t> ThreadIds() {
  std::vector<std::uint64_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.push_back(std::stoull(entry.path().filename().string()));
  }
  return ids;
}

std::uint64_t CurrentThreadId() {
  return static_cast<std::uint64_t>(::gettid());
}

std::size_t CountOpenDescriptors() {
  // The iterator's own descriptor is counted every time, so it cancels out of any comparison.
  return CountEntries("/proc/self/fd");
}

}  // namespace quillbrook::testing
