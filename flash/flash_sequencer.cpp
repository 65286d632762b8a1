// flash_sequencer.cpp: decides when a flash starts and how it ended, and shows its state.
#include "flash/flash_sequencer.h"

#include <utility>

#include "flash/avrdude_command_line.h"

namespace quillbrook {

FlashSequencer::FlashSequencer(TimerFactory& timers, TimerFactory& runTimers,
                               AvrdudeLauncher& launcher, StatusIndicatorView& view,
                               FlashSources sources, FlowHold hold)
    : launcher_(launcher), view_(view), sources_(std::move(sources)), hold_(std::move(hold)) {
  autoFlashDelay_ = timers.CreateTimer(kAutoFlashDelay, [this] {
    if (sources_.autoMode() == 1) {
      AutoFlash();
    }
  });
  sinceLastWrite_ = timers.CreateTimer(kIncompleteTime, [this] {
    if (!awaitingWholeHex_) {
      return;
    }
    const HexFileCheck check = sources_.checkHex ? sources_.checkHex() : HexFileCheck{};
    if (check.result == HexFileCheck::Result::kIncomplete) {
      awaitingWholeHex_ = false;
      ShowFailed(HexFileProblemText(check));
    } else if (sources_.autoMode() == 1) {
      RequestFlash();  // whole by now, though its last writes went unreported
    }
  });
  // Each launch takes the arguments held at its start, so of two requests within the delay only one
  // launch follows, with the later request's arguments.
  logLaunchDelay_ = timers.CreateTimer(kLaunchDelay, [this] { Launch(true); });
  hiddenLaunchDelay_ = timers.CreateTimer(kLaunchDelay, [this] { Launch(false); });
  watchdog_ = runTimers.CreateTimer(kWatchdogTime, [this] {
    currentRun_ = 0;
    activityLook_->Stop();
    launcher_.EndRun();
    ShowFailed("avrdude stopped responding");
    Hold(false);
  });
  activityLook_ = runTimers.CreateTimer(kActivityLook, [this] { LookAtActivity(); });
  doneHold_ = timers.CreateTimer(kDoneHold, [this] { ShowFlashState(FlashState::kNoChanges); });
}

void FlashSequencer::ShowFlashState(FlashState state) {
  shown_ = state;
  view_.ShowStatusPicture(state);
  view_.SetStatusHint(FlashStateText(state));
}

void FlashSequencer::ShowFailed(const std::string& reason) {
  StopHolds();
  shown_ = FlashState::kFailed;
  view_.ShowStatusPicture(FlashState::kFailed);
  view_.SetStatusHint(FlashStateText(FlashState::kFailed) + ": " + reason);
}

void FlashSequencer::StopHolds() {
  // A "Done" of an earlier flash must not turn into "No changes" in the middle of the next one.
  doneHold_->Stop();
}

void FlashSequencer::AutoFlash() {
  if (sources_.checkHex && sources_.checkHex().result == HexFileCheck::Result::kIncomplete) {
    // Flashed half-written, the board would hold a cut image; the rest of the file is awaited.
    awaitingWholeHex_ = true;
    return;
  }
  RequestFlash();
}

void FlashSequencer::RequestFlash() {
  awaitingWholeHex_ = false;
  const int logMode = sources_.logMode();
  // The log mode strips the template, as a console command line is.
  const std::string paramTemplate = sources_.paramTemplate();
  const std::string port = sources_.port();
  const std::string hexPath = sources_.hexPath();
  const CommandLineForm form =
      logMode == 1 ? CommandLineForm::kStripped : CommandLineForm::kAsBuilt;
  flashArgs_ = AvrdudeArguments(paramTemplate, port, hexPath, form);
  // Only a port that the command names can be busy for it: a template for a programmer on USB
  // (-P usb) leaves the selected serial port alone.
  flashPort_ = !port.empty() && AvrdudeArguments(paramTemplate, "", hexPath, form) != flashArgs_
                   ? port
                   : std::string();
  if (logMode != 0 && logMode != 1) {
    // A log mode this program never writes: the request is computed, but nothing is launched.
    return;
  }
  // The run still going is ended by the coming launch; how it ends no longer tells anything.
  currentRun_ = 0;
  watchdog_->Stop();
  activityLook_->Stop();
  StopHolds();
  if (SplitCommandLineWords(paramTemplate).empty()) {
    // avrdude without arguments prints its usage text, ends with status 0 and touches nothing.
    // The run this request replaces ends all the same, as a launch would end it.
    hiddenLaunchDelay_->Stop();
    logLaunchDelay_->Stop();
    launcher_.EndRun();
    ShowFailed("this board type has no avrdude parameters");
    return;
  }
  // The delay starts first: the look at the port's holders and the picture are no part of it.
  OneShotTimer& launchDelay = logMode == 1 ? *logLaunchDelay_ : *hiddenLaunchDelay_;
  launchDelay.Start();
  if (const std::string holder = PortHolder(); !holder.empty()) {
    launchDelay.Stop();
    ShowFailed("port busy - held by " + holder);
    return;
  }
  ShowFlashState(FlashState::kFlashing);
}

std::string FlashSequencer::PortHolder() {
  if (flashPort_.empty() || !sources_.portHolder) {
    return {};
  }
  // The run this request replaces may hold the port itself: ended first, it is not taken for
  // another program. The coming launch would end it anyway.
  launcher_.EndRun();
  return sources_.portHolder(flashPort_);
}

void FlashSequencer::Launch(bool withLog) {
  errorTail_.Clear();
  progress_.Reset();
  const RunId run = ++lastRun_;
  // The run this replaces is ended by the launch; whatever of it is still queued is ignored.
  currentRun_ = run;
  watchdog_->Stop();
  activityLook_->Stop();
  const LaunchResult result = withLog ? launcher_.LaunchWithLog(flashArgs_, run)
                                      : launcher_.LaunchWithoutLog(flashArgs_, run);
  if (result != LaunchResult::kStarted) {
    currentRun_ = 0;
    ShowFailed(ReasonForLaunch(result));
    return;
  }
  runningPort_ = flashPort_;
  runArgs_ = flashArgs_;
  if (withLog) {
    Hold(true);
    return;
  }
  bytesMoved_ = launcher_.RunBytesMoved();
  watchdog_->Start();
  activityLook_->Start();
}

void FlashSequencer::LookAtActivity() {
  if (currentRun_ == 0) {
    return;
  }
  const std::optional<std::uint64_t> moved = launcher_.RunBytesMoved();
  // Compared, not subtracted: a helper process of the run that ends takes its counts with it.
  if (moved && moved != bytesMoved_) {
    watchdog_->Stop();
    watchdog_->Start();
  }
  bytesMoved_ = moved;
  activityLook_->Start();
}

void FlashSequencer::Hold(bool on) {
  if (on == holding_) {
    return;
  }
  holding_ = on;
  const std::function<void()>& change = on ? hold_.hold : hold_.release;
  if (change) {
    change();
  }
}

void FlashSequencer::OnHexChanged() {
  StopHolds();
  sinceLastWrite_->Stop();
  sinceLastWrite_->Start();
  // One rewrite gives a burst of notifications; the delay counts from the first of them, and from
  // before the picture changes.
  autoFlashDelay_->Start();
  ShowFlashState(FlashState::kChangesDetected);
}

void FlashSequencer::ShowEnd(RunEnd end) {
  const std::vector<std::string> output = errorTail_.Lines();
  if (const std::optional<std::string> rejected = ReasonForRejectedOptions(output, runArgs_)) {
    ShowFailed(*rejected);
    return;
  }
  if (end.Succeeded()) {
    StopHolds();
    ShowFlashState(FlashState::kDone);
    doneHold_->Start();
    return;
  }
  ShowFailed(ReasonForFailedRun(output, end, [this] {
    return runningPort_.empty() || !sources_.portHolder ? std::string()
                                                        : sources_.portHolder(runningPort_);
  }));
}

void FlashSequencer::OnErrorOutputArrived(RunId run, const std::string& chunk) {
  if (run != currentRun_ || run == 0) {
    return;
  }
  watchdog_->Stop();
  watchdog_->Start();
  errorTail_.Append(chunk);
  // A rewrite during the flash shows "Changes detected!", which its progress must not cover.
  if (progress_.Feed(chunk) && shown_ == FlashState::kFlashing) {
    view_.ShowProgress(progress_.phase() == FlashProgress::Phase::kNone
                           ? StatusIndicatorView::kNoProgress
                           : progress_.percent());
    view_.SetStatusHint(progress_.Hint(FlashStateText(FlashState::kFlashing)));
  }
}

void FlashSequencer::OnRunEnded(RunId run, RunEnd end) {
  if (run != currentRun_ || run == 0) {
    return;
  }
  currentRun_ = 0;
  watchdog_->Stop();
  activityLook_->Stop();
  ShowEnd(end);
  // Last: what waited for the end of a run with log comes after its outcome is shown.
  Hold(false);
}

}  // namespace quillbrook
