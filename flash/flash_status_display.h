// flash_status_display.h: the status picture and its hint, following the flash.
#pragma once

#include <chrono>
#include <memory>

#include "base/one_shot_timer.h"
#include "flash/flash_listener.h"
#include "flash/flash_state.h"

namespace quillbrook {

// Shows each step of the flash as the status picture's state and hint. "Done" is held for kDoneHold
// before "No changes"; a failure shows "Failed: " and its reason until something else is shown, so
// that it is never mistaken for "No changes". A rewrite during a flash shows "Changes detected!",
// which the flash's progress does not cover, and the flash's end then shows how it ended all the
// same.
class FlashStatusDisplay : public FlashListener {
 public:
  static constexpr std::chrono::milliseconds kDoneHold{2000};

  FlashStatusDisplay(TimerFactory& timers, StatusIndicatorView& view);

  // Shows state with its text, even when it is already shown.
  void Show(FlashState state);
  FlashState shown() const { return shown_; }

  void OnChangesDetected() override;
  void OnFlashStarted() override;
  void OnFlashProgress(const FlashProgress& progress) override;
  void OnFlashEnded(const FlashOutcome& outcome) override;

 private:
  void ShowPicture(FlashState state, const std::string& hint);

  StatusIndicatorView& view_;
  FlashState shown_ = FlashState::kNoChanges;
  std::unique_ptr<OneShotTimer> doneHold_;
};

}  // namespace quillbrook
