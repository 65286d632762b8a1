// fake_avrdude.cpp: stands in for avrdude in the launch tests, as its environment tells it.
//
// Records how it was started, then writes, exits or hangs:
//   FAKE_AVRDUDE_RECORD_DIR     where "avrdude-<pid>.fds" and ".argv" go (see fake_record.h)
//   FAKE_AVRDUDE_STDOUT_BYTES   this many bytes 'o' to standard output (written first)
//   FAKE_AVRDUDE_STDOUT         this text to standard output
//   FAKE_AVRDUDE_STDERR         this text to the error output (written last)
//   FAKE_AVRDUDE_HANG           "1": sleep until killed instead of exiting
//   FAKE_AVRDUDE_PORT           then, until killed, on a pseudo-terminal of its own, silently:
//                               "writes" bytes through it, "blocks" in a read that nothing
//                               answers, or "fails" reading it after its other end closed (the
//                               spin of an avrdude whose board was unplugged)
//   FAKE_AVRDUDE_EXIT           the exit status (default 0)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/process/fake_record.h"

namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A pseudo-terminal's two ends: {master, slave}; -1 each when none could be opened.
std::array<int, 2> OpenPseudoTerminal() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    return {-1, -1};
  }
  const char* name = ::ptsname(master);
  return {master, name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1};
}

// Never returns.
[[noreturn]] void UsePort(std::string_view behaviour) {
  const auto [master, slave] = OpenPseudoTerminal();
  std::array<char, 64> buffer{};
  if (master < 0 || slave < 0) {
    std::_Exit(5);
  }
  if (behaviour == "fails") {
    ::close(master);  // reads of the slave fail with EIO from now on, at once
  }
  while (true) {
    if (behaviour == "writes") {
      // Out through the port and back as its echo, at a pace a slow line keeps.
      buffer.fill('U');
      if (::write(slave, buffer.data(), buffer.size()) > 0) {
        [[maybe_unused]] const ssize_t echoed = ::read(master, buffer.data(), buffer.size());
      }
      ::usleep(5000);
    } else {
      [[maybe_unused]] const ssize_t count = ::read(slave, buffer.data(), buffer.size());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!quillbrook::testing::RecordStart("avrdude", argc, argv)) {
    return 3;
  }
  const std::string filler(std::strtoul(Variable("FAKE_AVRDUDE_STDOUT_BYTES"), nullptr, 10), 'o');
  if (!WriteAll(STDOUT_FILENO, filler) ||
      !WriteAll(STDOUT_FILENO, Variable("FAKE_AVRDUDE_STDOUT")) ||
      !WriteAll(STDERR_FILENO, Variable("FAKE_AVRDUDE_STDERR"))) {
    return 4;
  }
  if (const std::string_view port = Variable("FAKE_AVRDUDE_PORT"); !port.empty()) {
    UsePort(port);
  }
  if (std::string_view(Variable("FAKE_AVRDUDE_HANG")) == "1") {
    while (true) {
      ::pause();
    }
  }
  return static_cast<int>(std::strtol(Variable("FAKE_AVRDUDE_EXIT"), nullptr, 10));
}
