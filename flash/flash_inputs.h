// flash_inputs.h: what a flash reads when it is requested, and whom it asks about the port.
#pragma once

#include <string>

#include "flash/hex_file_check.h"

namespace quillbrook {

// Everything a request reads, each at the moment of the request: nothing is cached, so a hand edit
// of the template or a switch of the modes is seen by the next flash.
class FlashInputs {
 public:
  virtual ~FlashInputs() = default;
  virtual std::string ParamTemplate() = 0;  // the current board type's avrdude_param
  // The current board type's touch_1200bps is 1: the board has native USB, and its bootloader is
  // started by a touch of its port at 1200 baud.
  virtual bool TouchesAt1200Baud() = 0;
  virtual std::string Port() = 0;     // the selected port, "" when none
  virtual std::string HexPath() = 0;  // the HEX path field's text
  virtual int AutoMode() = 0;         // 1 flashes on a rewrite of the HEX file
  virtual int LogMode() = 0;          // 1 log shown, 0 hidden, anything else launches nothing
  // Whether the HEX file is whole; kNotChecked where nobody can tell.
  virtual HexFileCheck CheckHex() = 0;
};

// Who else uses a serial port: avrdude takes no lock, and beside a serial monitor it would retry
// for a minute and fail, or write a corrupt image.
class PortUsers {
 public:
  virtual ~PortUsers() = default;
  // The program that holds port open ("name (pid N)"), "" when nobody does. Looks through every
  // process, so it is asked only when a flash needs the answer.
  virtual std::string OtherHolderOf(const std::string& port) = 0;
};

}  // namespace quillbrook
