// port_list.h: the port list: the system's serial ports, on request only those free for a
// flash, and the one each board type remembers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/choice_list_view.h"
#include "ports/port_holders.h"
#include "ports/serial_port_source.h"

namespace quillbrook {

// Fills the port box with the system's serial ports and keeps the user's choice per board type.
// Nothing is cached: every rescan asks the system anew. No device is opened to find the ports.
class PortList {
 public:
  // The current board type's remembered port; "" when none is remembered or no type is current.
  using ReadRememberedPort = std::function<std::string()>;
  // Remembers port for the current board type; false when nothing was written.
  using RememberPort = std::function<bool(const std::string& port)>;
  // portBox must outlive the list.
  PortList(ChoiceListView& portBox, std::unique_ptr<SerialPortSource> source,
           std::unique_ptr<PortHolders> holders, ReadRememberedPort rememberedPort,
           RememberPort rememberPort);

  // Lists every serial port of the system in its fixed order, each with its hint, also those
  // another program holds open: the look for holders is left to the moments that need it, so that
  // a settings reload (one per keystroke in the HEX path field) costs no walk through the process
  // table. Then reselects the remembered port without regard to letter case. Afterwards the
  // selection is the remembered port when it is listed, none when a port is remembered but not
  // listed, else the first port; none when no port was found. Writes nothing.
  void RescanPorts();
  // The same, except the ports another program holds open now; the port of this program's running
  // flash stays. For the user's own rescan and a device plugged in or pulled out.
  void RescanPortsSkippingHeld();

  // The user chose a port: remember it for the current board type, as the list shows it. False
  // when it could not be written (no board type is current, or the write failed).
  bool SavePort();

  // The port this program's own flash has open from now on; "" once none does. Told by the flash,
  // which the list never asks: the flash asks the list who holds a port.
  void SetPortInUse(std::string port) { portInUse_ = std::move(port); }

  // Who holds port open right now, as "name (pid N)"; "" when nobody does or port names no device.
  std::string HolderOf(const std::string& port);

 private:
  enum class HeldPorts { kListed, kLeftOut };
  void Rescan(HeldPorts held);

  ChoiceListView& portBox_;
  std::unique_ptr<SerialPortSource> source_;
  std::unique_ptr<PortHolders> holders_;
  ReadRememberedPort rememberedPort_;
  RememberPort rememberPort_;
  std::string portInUse_;
};

}  // namespace quillbrook
