// serial_port.cpp: a serial port's place in the port list and its hint.
#include "ports/serial_port.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quillbrook {

namespace {

// Linux's kinds, then Windows' COM ports, which are all of one kind.
constexpr std::array<std::string_view, 5> kKnownKinds{"ttyACM", "ttyUSB", "ttyS", "ttyAMA", "COM"};

// Where a port goes: its kind's rank (the known kinds first, in their order), its number within the
// kind, then its name, which alone orders the ports of no known kind.
struct ListPlace {
  std::size_t kind;
  unsigned long number;
  std::string_view name;

  auto operator<=>(const ListPlace&) const = default;
};

ListPlace PlaceOf(const std::string& devicePath) {
  const std::size_t slash = devicePath.rfind('/');
  const std::string_view name =
      std::string_view(devicePath).substr(slash == std::string::npos ? 0 : slash + 1);
  for (std::size_t kind = 0; kind < kKnownKinds.size(); ++kind) {
    if (!name.starts_with(kKnownKinds[kind])) {
      continue;
    }
    const std::string_view digits = name.substr(kKnownKinds[kind].size());
    // ttyS must not take ttyUSB's ports, nor a name such as ttySAC0 of another driver.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    return {kind, std::stoul(std::string(digits)), name};
  }
  return {kKnownKinds.size(), 0, name};
}

}  // namespace

void SortInListOrder(std::vector<SerialPort>& ports) {
  std::stable_sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
    const ListPlace placeA = PlaceOf(a.devicePath);
    const ListPlace placeB = PlaceOf(b.devicePath);
    return placeA != placeB ? placeA < placeB : a.devicePath < b.devicePath;
  });
}

std::string PortHint(const SerialPortDetails& details) {
  std::string hint;
  const auto addLine = [&hint](const std::string& line) {
    if (!line.empty()) {
      hint += (hint.empty() ? "" : "\n") + line;
    }
  };

  std::string name = details.product;
  if (!details.manufacturer.empty()) {
    name += name.empty() ? details.manufacturer : " (" + details.manufacturer + ")";
  }
  addLine(name);

  std::string usb;
  if (!details.vendorId.empty() || !details.productId.empty()) {
    usb = "USB " + details.vendorId + ":" + details.productId;
  }
  if (!details.serialNumber.empty()) {
    usb += (usb.empty() ? "Serial number " : ", serial number ") + details.serialNumber;
  }
  addLine(usb);
  addLine(details.stablePath);
  return hint;
}

}  // namespace quillbrook
