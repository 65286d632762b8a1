// serial_port_touch_pty_tests.cpp: the 1200-baud touch on real pseudo-terminals, and its reasons
// where the port is none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <fstream>
#include <optional>
#include <string>

#include "ports/port_holders_linux.h"
#include "ports/serial_port_touch.h"
#include "pty_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

termios SettingsOf(const testing::PseudoTerminal& port) {
  termios settings{};
  // On Linux the other end reads the port side's settings.
  EXPECT_EQ(::tcgetattr(port.master(), &settings), 0);
  return settings;
}

TEST(TouchAt1200Baud, LeavesThePortAt1200BaudWithHangUpOnCloseAndClosed) {
  testing::PseudoTerminal port;
  termios before = SettingsOf(port);
  ASSERT_EQ(::cfsetispeed(&before, B115200), 0);
  ASSERT_EQ(::cfsetospeed(&before, B115200), 0);
  before.c_cflag &= ~HUPCL;
  ASSERT_EQ(::tcsetattr(port.master(), TCSANOW, &before), 0);
  ASSERT_EQ(::cfgetospeed(&before), B115200);

  // A pseudo-terminal has no modem lines: the drop of DTR it refuses is no failure.
  EXPECT_EQ(TouchAt1200Baud(port.port()), "");

  const termios after = SettingsOf(port);
  EXPECT_EQ(::cfgetospeed(&after), B1200);
  EXPECT_EQ(::cfgetispeed(&after), B1200);
  EXPECT_NE(after.c_cflag & HUPCL, 0u);
  LinuxPortHolders holders("/proc");
  holders.Read();
  EXPECT_EQ(holders.HolderOf(port.port()), std::nullopt);
}

TEST(TouchAt1200Baud, SaysWhyWhereThereIsNoPortToTouch) {
  testing::TempDir directory;
  const std::string file = directory.File("firmware.hex");
  std::ofstream(file) << ":00000001FF\n";
  const struct {
    const char* what;
    std::string path;
    std::string reason;
  } cases[] = {
      {"a port that is not there", directory.File("ttyACM0"),
       "port not found - is the board plugged in?"},
      {"a directory", directory.path().string(), "the port could not be opened: Is a directory"},
      {"a file that is no terminal", file,
       "the port's settings could not be read: Inappropriate ioctl for device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TouchAt1200Baud(c.path), c.reason);
  }
  // The file stays as it was: the touch writes nothing.
  EXPECT_EQ(testing::ReadBytes(file), ":00000001FF\n");
}

// The touch's answer in a child process run as a user other than the port's owner (nobody, when
// the tests run as root, whom neither the port's mode nor another's exclusive use would stop).
std::string TouchAsAnotherUser(const std::string& port) {
  std::array<int, 2> answer{};
  if (::pipe(answer.data()) != 0) {
    return "no pipe";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(5);
    }
    const std::string reason = TouchAt1200Baud(port);
    const bool written =
        ::write(answer[1], reason.data(), reason.size()) == static_cast<ssize_t>(reason.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(answer[1]);
  std::string reason;
  std::array<char, 256> chunk{};
  for (;;) {
    const ssize_t got = ::read(answer[0], chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    reason.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(answer[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "the child failed";
  }
  return reason;
}

TEST(TouchAt1200Baud, SaysWhyAPortItMayNotOrCannotOpenIsOutOfReach) {
  enum class Held { kNot, kShared, kAlone };
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    bool permitted;
    Held held;
    std::string reason;
  } cases[] = {
      {"a port the user may not open", false, Held::kNot,
       "no permission for the port - is your user in the dialout group?"},
      {"a port another program asked to have alone", true, Held::kAlone,
       "port busy - is another program using it?"},
      {"a port another program has open, not alone", true, Held::kShared, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::PseudoTerminal port;
    // The port is the test's user's: as root the other user is nobody and meets the mode for
    // others, else it is the test's user, whom only a mode without the owner's bits stops.
    const mode_t mode = c.permitted ? 0666 : (root ? 0600 : 0);
    ASSERT_EQ(::chmod(port.port().c_str(), mode), 0);
    std::optional<testing::HoldingProcess> holder;
    if (c.held != Held::kNot) {
      holder.emplace(port.port(), c.held == Held::kAlone);
    }
    EXPECT_EQ(TouchAsAnotherUser(port.port()), c.reason);
  }
}

}  // namespace
}  // namespace quillbrook
