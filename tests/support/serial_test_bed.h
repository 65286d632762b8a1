// serial_test_bed.h: serial devices as udev shows them, in a private test bed that needs no root.
#pragma once

#include <memory>
#include <string>

#include "ports/serial_port.h"

namespace quillbrook::testing {

// A mocked sysfs, /dev and udev event stream (umockdev) for this process and the programs it
// starts. Only a process started with the test bed's preload library sees it: RunInTestBed makes
// sure of that. Each port's device node is a pseudo-terminal, whose other end the test holds.
class SerialTestBed {
 public:
  SerialTestBed();
  ~SerialTestBed();
  SerialTestBed(const SerialTestBed&) = delete;
  SerialTestBed& operator=(const SerialTestBed&) = delete;

  // The directory that stands in for / (its sys/ and dev/).
  std::string root() const;

  // A port on a USB device, as a board's own USB chip or an adapter gives it (ttyACM0, ttyUSB0).
  // Raises the "add" event. Returns the port's system path, for Remove.
  std::string AddUsbPort(const std::string& name, const SerialPortDetails& usb);
  // A port of a built-in UART (ttyS0, ttyAMA0) with the kernel's UART type: 0 is none behind it.
  std::string AddUartPort(const std::string& name, int uartType);
  // A terminal without a device behind it (tty0, console).
  std::string AddVirtualTerminal(const std::string& name);
  // Raises the "remove" event, then takes the device away.
  void Remove(const std::string& systemPath);

  // The pseudo-terminal behind the port's device node (/dev/pts/N): the node the program opens.
  std::string TerminalOf(const std::string& name) const;
  // The test's end of the port's pseudo-terminal.
  int ControlEndOf(const std::string& name) const;

 private:
  std::string Add(const std::string& description, const std::string& systemPath);
  struct Bed;
  std::unique_ptr<Bed> bed_;
};

// Runs the tests in this process with the test bed's preload library in place: re-executes the
// program with it when it is missing. Returns the tests' exit status.
int RunInTestBed(int argc, char** argv);

}  // namespace quillbrook::testing
