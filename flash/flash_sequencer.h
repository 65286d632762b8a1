// flash_sequencer.h: decides when a flash starts and how it ended, and shows its state.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/one_shot_timer.h"
#include "flash/avrdude_launcher.h"
#include "flash/failure_reason.h"
#include "flash/flash_progress.h"
#include "flash/flash_state.h"
#include "flash/hex_file_check.h"

namespace quillbrook {

// Everything a request reads, each at the moment of the request: nothing is cached, so a hand edit
// of the template or a switch of the modes is seen by the next flash.
struct FlashSources {
  std::function<std::string()> paramTemplate;  // the current board type's avrdude_param
  std::function<std::string()> port;           // the selected port, "" when none
  std::function<std::string()> hexPath;        // the HEX path field's text
  std::function<int()> autoMode;               // 1 flashes on a rewrite of the HEX file
  std::function<int()> logMode;  // 1 log shown, 0 hidden, anything else launches nothing
  // Whether the HEX file is whole; unset: never checked.
  std::function<HexFileCheck()> checkHex;
  // Who else holds the port open ("name (pid N)"), "" when nobody does; unset: never asked.
  std::function<std::string(const std::string& port)> portHolder;
};

// While a run with log goes on, no other flow of the program may run; what arrives meanwhile is
// handled after its end, in order. The program holds its flows on request.
struct FlowHold {
  std::function<void()> hold;
  std::function<void()> release;
};

// The transitions are driven by events and timers, not guarded by what is shown: a rewrite during
// a flash shows "Changes detected!", and the end of that flash then shows how it ended all the
// same. How a flash ended is decided by avrdude's exit status: 0 is "Done", held for kDoneHold
// before "No changes", unless avrdude printed its usage text, which it does with status 0 for an
// option it does not know, without touching the board. Anything else, an empty template, or an
// avrdude that could not be started or stopped answering, is "Failed" with a plain reason in the
// hint, held until the next request or change.
// A port that another program holds fails the request at once, before avrdude starts: avrdude
// takes no lock, and beside a serial monitor it would retry for a minute and fail, or write a
// corrupt image.
class FlashSequencer {
 public:
  static constexpr std::chrono::milliseconds kAutoFlashDelay{2000};
  static constexpr std::chrono::milliseconds kLaunchDelay{100};
  static constexpr std::chrono::milliseconds kDoneHold{2000};
  // A run without log that prints nothing and moves no bytes for this long, and has not ended, is
  // taken for hung: a silent board still makes avrdude print a line every few seconds until it
  // gives up, and a quiet avrdude (-q) still moves the image's bytes through the port. A run with
  // log has no watchdog: the user watches its console and can close it.
  static constexpr std::chrono::milliseconds kWatchdogTime{30000};
  // How often a run without log is asked how many bytes it has moved.
  static constexpr std::chrono::milliseconds kActivityLook{1000};
  // A HEX file still cut short this long after its last write is taken as broken, not as being
  // written.
  static constexpr std::chrono::milliseconds kIncompleteTime{10000};

  // `timers` serve the flows; `runTimers` the running flash itself (its watchdog), which a hold
  // must not stop.
  FlashSequencer(TimerFactory& timers, TimerFactory& runTimers, AvrdudeLauncher& launcher,
                 StatusIndicatorView& view, FlashSources sources, FlowHold hold = {});

  void ShowFlashState(FlashState state);
  // A click on the status picture, or the auto-flash delay's expiry in auto mode.
  void RequestFlash();
  void OnHexChanged();
  // A run's output and its end, each handed over to the main thread first. Events of a run other
  // than the current one are ignored.
  void OnErrorOutputArrived(RunId run, const std::string& chunk);
  void OnRunEnded(RunId run, RunEnd end);

  // avrdude's arguments for the coming launch, as the last request expanded them.
  const std::vector<std::string>& flashArgs() const { return flashArgs_; }
  // The port the running flash has open; "" while none runs or its command names no port.
  std::string portInUse() const { return currentRun_ != 0 ? runningPort_ : std::string(); }
  bool holdingFlows() const { return holding_; }

 private:
  void Launch(bool withLog);
  // Who else holds the port the request's command names, "" when nobody does or it names none.
  std::string PortHolder();
  // The auto-flash delay's end: flashes a whole file, waits for the rest of one being written.
  void AutoFlash();
  void Hold(bool on);
  void ShowFailed(const std::string& reason);
  void ShowEnd(RunEnd end);
  // A run that moved bytes since the last look is alive, though it printed nothing.
  void LookAtActivity();
  // Stops what the last state left running, before a new state takes over.
  void StopHolds();

  AvrdudeLauncher& launcher_;
  StatusIndicatorView& view_;
  FlashSources sources_;
  FlowHold hold_;
  bool holding_ = false;
  std::vector<std::string> flashArgs_;
  // The port the coming launch's command names, "" when it names none; and that of the running one.
  std::string flashPort_;
  std::string runningPort_;
  std::vector<std::string> runArgs_;  // the running flash's arguments

  FlashState shown_ = FlashState::kNoChanges;
  // The run without log whose events count; 0 while none runs.
  RunId currentRun_ = 0;
  RunId lastRun_ = 0;
  ErrorTail errorTail_;
  FlashProgress progress_;

  std::unique_ptr<OneShotTimer> autoFlashDelay_;
  std::unique_ptr<OneShotTimer> logLaunchDelay_;
  std::unique_ptr<OneShotTimer> hiddenLaunchDelay_;
  std::unique_ptr<OneShotTimer> watchdog_;
  std::unique_ptr<OneShotTimer> activityLook_;
  std::optional<std::uint64_t> bytesMoved_;  // at the last look
  std::unique_ptr<OneShotTimer> doneHold_;
  // Counts from the HEX file's last write; matters while an automatic flash waits for the rest of
  // a file being written.
  std::unique_ptr<OneShotTimer> sinceLastWrite_;
  bool awaitingWholeHex_ = false;
};

}  // namespace quillbrook
