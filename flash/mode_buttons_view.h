// mode_buttons_view.h: the four mode buttons as the core sees them.
#pragma once

namespace quillbrook {

enum class ModeButton { kAutoFlash, kManualFlash, kLogShown, kNoLog };

class ModeButtonsView {
 public:
  virtual ~ModeButtonsView() = default;
  virtual void SetModeButtonVisible(ModeButton button, bool visible) = 0;
};

}  // namespace quillbrook
