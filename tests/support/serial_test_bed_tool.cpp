// serial_test_bed_tool.cpp: a serial test bed for tests written in another language, driven by
// lines on standard input.
//
// Prints "root DIRECTORY" once the bed exists, then answers each command with "ok" or "error ...":
//   port NAME TARGET   a USB port NAME whose device node leads to TARGET (a simulated board's
//                      pseudo-terminal), with the identity of a simulated Uno; raises the "add"
//                      event
//   usb NAME TARGET VID PID "PRODUCT" "MANUFACTURER"
//                      the same with the USB identity given: the ids as four hexadecimal digits,
//                      the two names quoted (a quote or backslash inside escaped with a backslash);
//                      the port's stable path is made from the names, as udev makes it
//   remove NAME        raises the "remove" event and takes the port away
// The bed is removed at the end of the input. Programs see it with the environment variables
// LD_PRELOAD=libumockdev-preload.so.0 and UMOCKDEV_DIR=DIRECTORY.
#include <algorithm>
#include <exception>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/serial_test_bed.h"

namespace {

const quillbrook::SerialPortDetails kBoard{
    "Simulated Uno", "Quillbrook tests", "2341",
    "0043",          "SIM0001",          "/dev/serial/by-id/usb-Simulated_Uno-if00"};

// The by-id name udev gives a USB serial device without a serial number.
std::string StablePath(const std::string& manufacturer, const std::string& product) {
  std::string id = "usb-" + manufacturer + "_" + product + "-if00";
  std::ranges::replace(id, ' ', '_');
  return "/dev/serial/by-id/" + id;
}

// A USB identity read from the rest of a "usb" line; empty when it is incomplete.
std::optional<quillbrook::SerialPortDetails> ReadIdentity(std::istream& words) {
  quillbrook::SerialPortDetails usb;
  words >> usb.vendorId >> usb.productId >> std::quoted(usb.product) >>
      std::quoted(usb.manufacturer);
  if (!words || usb.vendorId.size() != 4 || usb.productId.size() != 4) {
    return std::nullopt;
  }
  usb.stablePath = StablePath(usb.manufacturer, usb.product);
  return usb;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  quillbrook::testing::EnsureTestBedPreload(argv);
  try {
    quillbrook::testing::SerialTestBed bed;
    std::map<std::string, std::string> ports;
    std::cout << "root " << bed.root() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command;
      std::string name;
      std::string target;
      words >> command >> name >> target;
      try {
        std::optional<quillbrook::SerialPortDetails> usb;
        if (command == "port" && !name.empty() && !target.empty()) {
          ports[name] = bed.AddUsbPort(name, kBoard, target);
        } else if (command == "usb" && !target.empty() && (usb = ReadIdentity(words))) {
          ports[name] = bed.AddUsbPort(name, *usb, target);
        } else if (command == "remove" && ports.contains(name)) {
          bed.Remove(ports[name]);
          ports.erase(name);
        } else {
          std::cout << "error: unknown command: " << line << std::endl;
          continue;
        }
        std::cout << "ok" << std::endl;
      } catch (const std::exception& error) {
        std::cout << "error: " << error.what() << std::endl;
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "serial_test_bed_tool: " << error.what() << '\n';
    return 1;
  }
}
