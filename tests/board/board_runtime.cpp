// board_runtime.cpp: what the process of every simulated board needs around its bootloader: its
// flash image saved whole, and the request to end seen by poll().
#include "tests/board/board_runtime.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillbrook::board {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

std::error_code ReplaceFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // A name of its own for each board process, so that two boards never share a partial file.
  fs::path temporary = path;
  temporary += ".partial-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return LastError();
  }
  std::error_code error;
  while (!bytes.empty() && !error) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno != EINTR) {
      error = LastError();
    } else if (count > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
  }
  if (::close(fd) != 0 && !error) {
    error = LastError();
  }
  if (!error) {
    fs::rename(temporary, path, error);
  }
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return error;
}

int OpenStopSignals(std::error_code& error) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
    error = LastError();
    return -1;
  }
  const int fd = ::signalfd(-1, &signals, SFD_CLOEXEC);
  if (fd < 0) {
    error = LastError();
  }
  return fd;
}

}  // namespace quillbrook::board
