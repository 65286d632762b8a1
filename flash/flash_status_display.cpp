// flash_status_display.cpp: the status picture and its hint, following the flash.
#include "flash/flash_status_display.h"

namespace quillbrook {

FlashStatusDisplay::FlashStatusDisplay(TimerFactory& timers, StatusIndicatorView& view)
    : view_(view), doneHold_(timers.CreateTimer(kDoneHold, [this] {
        ShowPicture(FlashState::kNoChanges, FlashStateText(FlashState::kNoChanges));
      })) {}

void FlashStatusDisplay::Show(FlashState state) {
  ShowPicture(state, FlashStateText(state));
}

void FlashStatusDisplay::ShowPicture(FlashState state, const std::string& hint) {
  // A "Done" of an earlier flash must not turn into "No changes" in the middle of the next one.
  doneHold_->Stop();
  shown_ = state;
  view_.ShowStatusPicture(state);
  view_.SetStatusHint(hint);
}

void FlashStatusDisplay::OnChangesDetected() {
  Show(FlashState::kChangesDetected);
}

void FlashStatusDisplay::OnFlashStarted() {
  Show(FlashState::kFlashing);
}

void FlashStatusDisplay::OnFlashProgress(const FlashProgress& progress) {
  if (shown_ != FlashState::kFlashing) {
    return;
  }
  view_.ShowProgress(progress.phase() == FlashProgress::Phase::kNone
                         ? StatusIndicatorView::kNoProgress
                         : progress.percent());
  view_.SetStatusHint(progress.Hint(FlashStateText(FlashState::kFlashing)));
}

void FlashStatusDisplay::OnFlashEnded(const FlashOutcome& outcome) {
  if (outcome.done) {
    Show(FlashState::kDone);
    doneHold_->Start();
    return;
  }
  ShowPicture(FlashState::kFailed, FlashStateText(FlashState::kFailed) + ": " + outcome.reason);
}

}  // namespace quillbrook
