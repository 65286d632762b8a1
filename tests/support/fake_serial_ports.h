// fake_serial_ports.h: the system's serial ports, their holders and their hot-plug, as a test says.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ports/port_holders.h"
#include "ports/serial_port_source.h"

namespace quillbrook::testing {

// The ports are the test's, shared: a port the test adds or removes is seen by the next listing,
// as a device plugged in or pulled out is seen by the next rescan. Listed in reverse name order, so
// that a list relying on the source's order is caught.
class FakeSerialPortSource : public SerialPortSource {
 public:
  explicit FakeSerialPortSource(const std::set<std::string>& present) : present_(present) {}

  std::vector<SerialPort> ListSerialPorts() override {
    std::vector<SerialPort> ports;
    for (auto port = present_.rbegin(); port != present_.rend(); ++port) {
      ports.push_back({*port, {}});
    }
    return ports;
  }

 private:
  const std::set<std::string>& present_;
};

// Holders by device path, the test's and shared; Read takes a copy, as a reading of the process
// table is a snapshot.
class FakePortHolders : public PortHolders {
 public:
  explicit FakePortHolders(const std::map<std::string, PortHolder>& held) : held_(held) {}

  void Read() override {
    snapshot_ = held_;
    ++reads;
  }
  std::optional<PortHolder> HolderOf(const std::string& devicePath) const override {
    const auto found = snapshot_.find(devicePath);
    return found == snapshot_.end() ? std::nullopt : std::optional<PortHolder>(found->second);
  }

  int reads = 0;

 private:
  const std::map<std::string, PortHolder>& held_;
  std::map<std::string, PortHolder> snapshot_;
};

}  // namespace quillbrook::testing
