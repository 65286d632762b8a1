// window_flash_inputs.h: what a flash reads: the board type's settings, the window, the modes.
#pragma once

#include <string>

#include "base/choice_list_view.h"
#include "flash/flash_inputs.h"
#include "flash/flash_modes.h"
#include "settings/board_types.h"
#include "watch/hex_path_view.h"

namespace quillbrook {

// Reads each input where the user sets it, at the moment of the request.
class WindowFlashInputs : public FlashInputs {
 public:
  // Everything given outlives this.
  WindowFlashInputs(const BoardTypes& boardTypes, const ChoiceListView& portBox,
                    const HexPathView& hexPath, const FlashModes& modes)
      : boardTypes_(boardTypes), portBox_(portBox), hexPath_(hexPath), modes_(modes) {}

  std::string ParamTemplate() override;
  bool TouchesAt1200Baud() override;
  std::string Port() override { return portBox_.Text(); }
  std::string HexPath() override { return hexPath_.Text(); }
  int AutoMode() override { return modes_.autoMode(); }
  int LogMode() override { return modes_.logMode(); }
  HexFileCheck CheckHex() override { return CheckIntelHexFile(hexPath_.Text()); }

 private:
  const BoardTypes& boardTypes_;
  const ChoiceListView& portBox_;
  const HexPathView& hexPath_;
  const FlashModes& modes_;
};

}  // namespace quillbrook
