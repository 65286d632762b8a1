// port_rescan_bench.cpp: the time of one port rescan as a click on the rescan button makes it,
// holders looked for, beside the bare enumeration of the tty devices that any listing of serial
// ports through udev makes.
//
// Usage: port_rescan_bench PORTS | --system
// With a number the rescans run on a mocked udev (umockdev) holding what a PC's udev holds without
// a board, 32 legacy serial names with no UART behind them and 64 virtual terminals, and PORTS USB
// serial ports plugged in. With --system they run on this machine's own udev: what a user's click
// costs here.
#include <libudev.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "bench/sample_summary.h"
#include "ports/port_list.h"
#include "tests/support/fake_views.h"
#include "tests/support/serial_test_bed.h"

namespace {

using quillbrook::PortList;

constexpr int kRounds = 200;

// The floor under any udev listing of serial ports: the tty devices enumerated, each one looked
// up, its node name read.
int EnumerateTtys(udev* context) {
  udev_enumerate* enumeration = udev_enumerate_new(context);
  udev_enumerate_add_match_subsystem(enumeration, "tty");
  udev_enumerate_scan_devices(enumeration);
  int nodes = 0;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
    udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    if (device != nullptr) {
      nodes += udev_device_get_devnode(device) != nullptr ? 1 : 0;
      udev_device_unref(device);
    }
  }
  udev_enumerate_unref(enumeration);
  return nodes;
}

// One figure: rescans of a port list beside bare enumerations, in alternating rounds. False when a
// rescan did not list `expectedPorts` (when given).
bool Measure(const std::string& label, std::optional<std::size_t> expectedPorts) {
  quillbrook::testing::FakeChoiceListView portBox("PortBox", nullptr);
  PortList ports(
      portBox, quillbrook::CreateSerialPortSource(), quillbrook::CreatePortHolders(),
      [] { return std::string(); }, [](const std::string&) { return false; });
  udev* context = udev_new();
  std::size_t portsFound = 0;
  int ttys = 0;
  const auto samples = quillbrook::bench::MeasureInterleaved(
      kRounds,
      [&] {
        ports.RescanPortsSkippingHeld();
        portsFound = portBox.Items().size();
        return !expectedPorts || portsFound == *expectedPorts;
      },
      [&] {
        ttys = EnumerateTtys(context);
        return true;
      });
  udev_unref(context);
  if (!samples) {
    std::cerr << "port_rescan_bench: " << label << ": the rescan listed " << portsFound
              << " ports, not " << expectedPorts.value_or(0) << '\n';
    return false;
  }
  std::cout << label << ": tty devices " << ttys << ", listed by the rescan " << portsFound
            << ", rounds " << kRounds << '\n';
  return quillbrook::bench::PrintFigure("port_rescan_us " + label, samples->ours,
                                        "reference_enumeration", samples->reference,
                                        "ports=" + std::to_string(portsFound));
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string argument = argc == 2 ? argv[1] : "";
  if (argument == "--system") {
    return Measure("devices=system", std::nullopt) ? 0 : 1;
  }
  if (argument.empty() || argument.size() > 2 ||
      argument.find_first_not_of("0123456789") != std::string::npos) {
    std::cerr << "usage: port_rescan_bench PORTS | --system\n";
    return 2;
  }
  const int usbPorts = std::stoi(argument);
  quillbrook::testing::EnsureTestBedPreload(argv);
  quillbrook::testing::SerialTestBed bed;
  for (int number = 0; number < 32; ++number) {
    bed.AddUartPort("ttyS" + std::to_string(number), 0);
  }
  for (int number = 0; number < 64; ++number) {
    bed.AddVirtualTerminal("tty" + std::to_string(number));
  }
  const quillbrook::SerialPortDetails adapter{"USB Serial", "QinHeng", "1a86", "7523", "", ""};
  for (int number = 0; number < usbPorts; ++number) {
    bed.AddUsbPort("ttyUSB" + std::to_string(number), adapter);
  }
  return Measure("usb_ports=" + argument, static_cast<std::size_t>(usbPorts)) ? 0 : 1;
}
