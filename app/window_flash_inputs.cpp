// window_flash_inputs.cpp: what a flash reads: the board type's settings, the window, the modes.
#include "app/window_flash_inputs.h"

#include "settings/ini_text.h"
#include "settings/setting_keys.h"

namespace quillbrook {

std::string WindowFlashInputs::ParamTemplate() {
  return boardTypes_.ReadTypeSetting(keys::kAvrdudeParam.key);
}

bool WindowFlashInputs::TouchesAt1200Baud() {
  // Read as every integer of the file is: "1 ; Leonardo" is 1 too.
  return ParseIniInteger(boardTypes_.ReadTypeSetting(keys::kTouch1200bps.key)) == 1;
}

}  // namespace quillbrook
