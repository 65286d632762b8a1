// flash_state.h: what the status picture shows, and the one list of its texts.
#pragma once

#include <string>

namespace quillbrook {

enum class FlashState {
  kNoChanges = 0,
  kChangesDetected = 1,
  kFlashing = 2,
  kDone = 3,
  // avrdude failed, could not be started or stopped answering; stays until the next request or
  // change, so that a failure is never mistaken for "No changes".
  kFailed = 4,
};

// The text of a state, taken from the one list "No changes\r\nChanges detected!\r\nFlashing
// ...\r\nDone\r\nFailed".
std::string FlashStateText(FlashState state);

// What shows a state: its picture, restarted at the first frame, and its text as the picture's
// hint.
class StatusIndicatorView {
 public:
  virtual ~StatusIndicatorView() = default;
  virtual void ShowStatusPicture(FlashState state) = 0;
  virtual void SetStatusHint(const std::string& text) = 0;
  // A progress mark over the picture, 0 to 100; kNoProgress removes it. Showing a state removes it
  // too.
  static constexpr int kNoProgress = -1;
  virtual void ShowProgress(int percent) = 0;
};

}  // namespace quillbrook
