// board_reset.h: the reset that starts the bootloader of a board with native USB.
#pragma once

#include <functional>
#include <string>

namespace quillbrook {

// An ATmega32U4 board (Leonardo, Micro, Pro Micro) has no USB-to-serial chip: its sketch's own USB
// port, opened at 1200 baud and closed, makes it restart into its bootloader, which shows itself as
// a new serial port for about eight seconds and takes avrdude there.
class BoardReset {
 public:
  virtual ~BoardReset() = default;
  // Notes the serial ports present, then touches `port` at 1200 baud. "" when the touch was made,
  // else a plain reason why not. After a touch, `arrived` is called once, on the main thread, with
  // the first port that was not present before it (a port that vanished and came back counts),
  // unless StopWaiting comes first.
  virtual std::string ResetIntoBootloader(const std::string& port,
                                          std::function<void(const std::string& port)> arrived) = 0;
  virtual void StopWaiting() = 0;
};

}  // namespace quillbrook
