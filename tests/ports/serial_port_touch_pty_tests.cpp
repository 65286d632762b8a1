// serial_port_touch_pty_tests.cpp: the 1200-baud touch on real pseudo-terminals, and its reasons
// where the port is none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <termios.h>

#include <fstream>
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

}  // namespace
}  // namespace quillbrook
