// serial_port_touch_linux.cpp: the 1200-baud touch through the terminal interface.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"
#include "ports/serial_port_touch.h"

namespace quillbrook {

namespace {

std::string SystemText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

std::string OpenFailure(int error) {
  switch (error) {
    // ENODEV and ENXIO: a node whose device went away, as a board pulled out leaves for a moment.
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "port not found - is the board plugged in?";
    // EBUSY: another program asked for the port alone (TIOCEXCL), as ModemManager does.
    case EBUSY:
      return "port busy - is another program using it?";
    case EACCES:
      return "no permission for the port - is your user in the dialout group?";
    default:
      return SystemText("the port could not be opened", error);
  }
}

}  // namespace

std::string TouchAt1200Baud(const std::string& port) {
  // Without O_NONBLOCK the open would wait for a carrier that a USB serial port never signals.
  UniqueFd fd(::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    return OpenFailure(errno);
  }
  termios settings{};
  if (::tcgetattr(fd.get(), &settings) != 0) {
    return SystemText("the port's settings could not be read", errno);
  }
  // HUPCL drops DTR and RTS at the close too, for a driver that ignores the explicit drop below.
  settings.c_cflag |= HUPCL;
  if (::cfsetispeed(&settings, B1200) != 0 || ::cfsetospeed(&settings, B1200) != 0 ||
      ::tcsetattr(fd.get(), TCSANOW, &settings) != 0) {
    return SystemText("the port could not be set to 1200 baud", errno);
  }
  // The board's USB stack sees the line state change; at 1200 baud with DTR low it restarts. A
  // pseudo-terminal or some adapters have no modem lines (ENOTTY, EINVAL): HUPCL is all there is.
  const int lines = TIOCM_DTR | TIOCM_RTS;
  if (::ioctl(fd.get(), TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
    return SystemText("the port's modem lines could not be dropped", errno);
  }
  if (!fd.Close()) {
    return SystemText("the port could not be closed", errno);
  }
  return {};
}

}  // namespace quillbrook
