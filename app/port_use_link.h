// port_use_link.h: the flash and the port list on who uses a port, neither holding the other.
#pragma once

#include <string>

#include "flash/flash_inputs.h"
#include "flash/flash_listener.h"
#include "ports/port_list.h"

namespace quillbrook {

// The flash asks the list who else holds a port; the list hears from the flash which port our own
// avrdude holds, so that a rescan during a flash keeps that port.
class PortUseLink : public PortUsers, public FlashListener {
 public:
  explicit PortUseLink(PortList& ports) : ports_(ports) {}

  std::string OtherHolderOf(const std::string& port) override { return ports_.HolderOf(port); }
  void OnPortInUse(const std::string& port) override { ports_.SetPortInUse(port); }

 private:
  PortList& ports_;
};

}  // namespace quillbrook
