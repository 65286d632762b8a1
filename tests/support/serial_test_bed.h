// serial_test_bed.h: serial devices as udev shows them, in a private test bed that needs no root.
#pragma once

#include <memory>
#include <string>

#include "ports/serial_port.h"

namespace quillbrook::testing {

// A mocked sysfs, /dev and udev event stream (umockdev) for this process and the programs it
// starts. Only a process started with the test bed's preload library sees it:
// EnsureTestBedPreload makes sure of that. Each port's device node is a pseudo-terminal, whose
// other end the test holds.
class SerialTestBed {
 public:
  SerialTestBed();
  ~SerialTestBed();
  SerialTestBed(const SerialTestBed&) = delete;
  SerialTestBed& operator=(const SerialTestBed&) = delete;

  // The directory that stands in for / (its sys/ and dev/).
  std::string root() const;

  // A port on a USB device, as a board's own USB chip or an adapter gives it (ttyACM0, ttyUSB0).
  // Its device node is a fresh pseudo-terminal, or a link to nodeTarget when one is given (a
  // simulated board's terminal). Raises the "add" event. Returns the port's system path, for
  // Remove; a removed name can be added again.
  std::string AddUsbPort(const std::string& name, const SerialPortDetails& usb,
                         const std::string& nodeTarget = "");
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

// Makes sure this process runs with the test bed's preload library: re-executes the program with
// it when it is missing, so that this returns only once it is in place. The first call of main.
void EnsureTestBedPreload(char** argv);

}  // namespace quillbrook::testing
