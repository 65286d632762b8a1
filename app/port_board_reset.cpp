// port_board_reset.cpp: the bootloader reset of a native-USB board, made with the port facilities.
#include "app/port_board_reset.h"

#include <utility>

namespace quillbrook {

PortBoardReset::PortBoardReset(std::unique_ptr<SerialPortSource> source, TimerFactory& timers,
                               TouchPort touch)
    : source_(std::move(source)), wait_(*source_, timers), touch_(std::move(touch)) {}

void PortBoardReset::OnPortsChanged() {
  if (wait_.waiting()) {
    wait_.Look();
  }
}

std::string PortBoardReset::ResetIntoBootloader(
    const std::string& port, std::function<void(const std::string& port)> arrived) {
  // The ports are noted before the touch: a bootloader may show up before the touch returns.
  wait_.Begin(poll_, std::move(arrived));
  std::string problem = touch_(port);
  if (!problem.empty()) {
    wait_.End();
  }
  return problem;
}

void PortBoardReset::StopWaiting() {
  wait_.End();
}

}  // namespace quillbrook
