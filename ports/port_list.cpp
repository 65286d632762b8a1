// port_list.cpp: the port list: the system's serial ports, on request only those free for a
// flash, and the one each board type remembers.
#include "ports/port_list.h"

#include <utility>
#include <vector>

namespace quillbrook {

PortList::PortList(ChoiceListView& portBox, std::unique_ptr<SerialPortSource> source,
                   std::unique_ptr<PortHolders> holders, ReadRememberedPort rememberedPort,
                   RememberPort rememberPort)
    : portBox_(portBox),
      source_(std::move(source)),
      holders_(std::move(holders)),
      rememberedPort_(std::move(rememberedPort)),
      rememberPort_(std::move(rememberPort)) {}

void PortList::RescanPorts() {
  Rescan(HeldPorts::kListed);
}

void PortList::RescanPortsSkippingHeld() {
  Rescan(HeldPorts::kLeftOut);
}

void PortList::Rescan(HeldPorts held) {
  std::vector<SerialPort> ports = source_->ListSerialPorts();
  SortInListOrder(ports);
  // The process table is read only when there is a port to ask about: an idle machine without a
  // board pays for the enumeration alone.
  const bool skipHeld = held == HeldPorts::kLeftOut && !ports.empty();
  if (skipHeld) {
    holders_->Read();
  }
  // A rescan during a flash of this program (a device plugged in, the user's click) must keep the
  // flash's port: dropped from the list, it would leave no port selected for the next flash.
  portBox_.Clear();
  // The first port added becomes selected (the box's own rule), so without a remembered port the
  // first one listed is the one a flash uses.
  int listed = 0;
  for (const SerialPort& port : ports) {
    if (skipHeld && port.devicePath != portInUse_ && holders_->HolderOf(port.devicePath)) {
      continue;
    }
    portBox_.Append(port.devicePath);
    portBox_.SetItemHint(listed++, PortHint(port.details));
  }
  SelectByText(portBox_, rememberedPort_());
}

bool PortList::SavePort() {
  return rememberPort_(portBox_.Text());
}

std::string PortList::HolderOf(const std::string& port) {
  holders_->Read();
  const std::optional<PortHolder> holder = holders_->HolderOf(port);
  return holder ? holder->Describe() : std::string();
}

}  // namespace quillbrook
