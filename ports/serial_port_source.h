// serial_port_source.h: which serial ports the system has, and word when that changes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/main_thread.h"
#include "ports/serial_port.h"

namespace quillbrook {

// Lists the serial ports of the system from what the system knows of its devices, without opening
// any of them: on Linux an open raises DTR, and the auto-reset circuit of most boards restarts the
// board on it.
class SerialPortSource {
 public:
  virtual ~SerialPortSource() = default;
  // The ports that have a device behind them, in no particular order.
  virtual std::vector<SerialPort> ListSerialPorts() = 0;
};

// Reports on the main thread that a serial port appeared or vanished. Waits without polling.
class SerialPortMonitor {
 public:
  virtual ~SerialPortMonitor() = default;
};

// The source of this platform.
std::unique_ptr<SerialPortSource> CreateSerialPortSource();

// The monitor of this platform; onChange runs on the main thread, never after the monitor is gone.
// Null when the system cannot report changes: the list then follows only rescans.
std::unique_ptr<SerialPortMonitor> CreateSerialPortMonitor(MainThread& mainThread,
                                                           std::function<void()> onChange);

}  // namespace quillbrook
