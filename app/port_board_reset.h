// port_board_reset.h: the bootloader reset of a native-USB board, made with the port facilities.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/one_shot_timer.h"
#include "flash/board_reset.h"
#include "ports/new_port_wait.h"
#include "ports/serial_port_source.h"

namespace quillbrook {

class PortBoardReset : public BoardReset {
 public:
  // Opens a port at 1200 baud and closes it; "" when done, else why not.
  using TouchPort = std::function<std::string(const std::string& port)>;

  PortBoardReset(std::unique_ptr<SerialPortSource> source, TimerFactory& timers, TouchPort touch);

  // Where the system reports no change of its ports, the wait looks at them on its own.
  void SetPolling(bool poll) { poll_ = poll; }
  // The system reported a change of its ports.
  void OnPortsChanged();

  std::string ResetIntoBootloader(const std::string& port,
                                  std::function<void(const std::string& port)> arrived) override;
  void StopWaiting() override;

 private:
  std::unique_ptr<SerialPortSource> source_;
  NewPortWait wait_;
  TouchPort touch_;
  bool poll_ = false;
};

}  // namespace quillbrook
