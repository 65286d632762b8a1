// serial_port.h: a serial port as the port list shows it, its place in the list and its hint.
#pragma once

#include <string>
#include <vector>

namespace quillbrook {

// What the system knows of the device behind a port; empty where it knows nothing.
struct SerialPortDetails {
  std::string product;
  std::string manufacturer;
  std::string vendorId;  // four hexadecimal digits, as the USB descriptor gives them
  std::string productId;
  std::string serialNumber;
  // A name of the device node that stays the same however often and wherever it is plugged in.
  std::string stablePath;

  bool operator==(const SerialPortDetails&) const = default;
};

struct SerialPort {
  std::string devicePath;  // what the list shows and avrdude's -P takes
  SerialPortDetails details;

  bool operator==(const SerialPort&) const = default;
};

// Puts ports in the list's one fixed order: ttyACM, ttyUSB, ttyS, ttyAMA and COM ports, each kind
// by number; then every other port by its name. A board brings its port along on USB, its own
// (ttyACM) or an adapter's (ttyUSB), so the first port listed is most likely the board's.
void SortInListOrder(std::vector<SerialPort>& ports);

// The port's hint for the user, one line for each thing known: product and maker, the USB ids
// and serial number, the stable path. Empty when nothing is known.
std::string PortHint(const SerialPortDetails& details);

}  // namespace quillbrook
