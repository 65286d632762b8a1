// flash_sequencer.h: decides when a flash starts, takes it through its steps and says how it ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/one_shot_timer.h"
#include "flash/avrdude_launcher.h"
#include "flash/board_reset.h"
#include "flash/failure_reason.h"
#include "flash/flash_inputs.h"
#include "flash/flash_listener.h"
#include "flash/flash_outcome.h"
#include "flash/flash_progress.h"

namespace quillbrook {

// While a run with log goes on, no other flow of the program may run; what arrives meanwhile is
// handled after its end, in order. The program holds its flows on request.
struct FlowHold {
  std::function<void()> hold;
  std::function<void()> release;
};

// What a request read, kept until its launch: the port avrdude is given may only be known after
// the board's reset.
struct FlashRequest {
  std::string paramTemplate;
  std::string port;  // the selected port: the board's own, never a bootloader's
  std::string hexPath;
  bool withLog = false;
  bool touch = false;  // the board is reset into its bootloader first
  bool operator==(const FlashRequest&) const = default;
};

// The steps of one flash. Each step owns its timers: leaving it stops them.
namespace flash_step {
struct Idle {
  bool operator==(const Idle&) const = default;
};
// The launch delay runs; a second request within it replaces the first.
struct LaunchPending {
  FlashRequest request;
  bool operator==(const LaunchPending&) const = default;
};
// The board's port is touched at 1200 baud.
struct Resetting {
  FlashRequest request;
  bool operator==(const Resetting&) const = default;
};
// Up to kBootloaderTime for the port the bootloader shows up as.
struct WaitingForBootloader {
  FlashRequest request;
  bool operator==(const WaitingForBootloader&) const = default;
};
struct Running {
  RunId run = 0;
  std::string port;  // the port the command names; "" when it names none
  bool withLog = false;
  std::vector<std::string> arguments;
  bool operator==(const Running&) const = default;
};
struct Ended {
  FlashOutcome outcome;
  bool operator==(const Ended&) const = default;
};
}  // namespace flash_step
using FlashStep =
    std::variant<flash_step::Idle, flash_step::LaunchPending, flash_step::Resetting,
                 flash_step::WaitingForBootloader, flash_step::Running, flash_step::Ended>;

// A rewrite of the HEX file on its way to an automatic flash. It goes on beside the flash: a
// rewrite during a flash is shown at once, and flashed once the flash before it is replaced.
namespace rewrite_step {
struct Quiet {
  bool operator==(const Quiet&) const = default;
};
// The auto-flash delay runs from the first notification of a burst.
struct WaitingForQuiet {
  bool operator==(const WaitingForQuiet&) const = default;
};
// The delay found the file cut short: its rest is awaited, up to kIncompleteTime after its last
// write.
struct CheckingHex {
  bool operator==(const CheckingHex&) const = default;
};
}  // namespace rewrite_step
using RewriteStep =
    std::variant<rewrite_step::Quiet, rewrite_step::WaitingForQuiet, rewrite_step::CheckingHex>;

// The sequencer's whole state, one value of both.
struct SequencerState {
  RewriteStep rewrite;
  FlashStep flash;
  bool operator==(const SequencerState&) const = default;
};
// "WaitingForQuiet / Running", for the tests' messages.
std::string StateName(const SequencerState& state);

// Every event is a transition of the state. How a flash ended is decided by avrdude's exit
// status: 0 is done, unless avrdude printed its usage text, which it does with status 0 for an
// option it does not know, without touching the board. Anything else, an empty template, an
// avrdude that could not be started or stopped answering, a board that did not start its
// bootloader, is a failure with a plain reason. A port that another program holds fails the
// request at once, before avrdude starts.
class FlashSequencer {
 public:
  static constexpr std::chrono::milliseconds kAutoFlashDelay{2000};
  static constexpr std::chrono::milliseconds kLaunchDelay{100};
  // A native-USB board shows its bootloader within a second or two of the touch, and keeps it
  // about eight seconds.
  static constexpr std::chrono::milliseconds kBootloaderTime{10000};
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
  // must not stop. `portUsers` and `boardReset` may be null: no port is then looked at, and a
  // board that needs a reset fails.
  FlashSequencer(TimerFactory& timers, TimerFactory& runTimers, AvrdudeLauncher& launcher,
                 FlashInputs& inputs, PortUsers* portUsers, BoardReset* boardReset,
                 FlowHold hold = {});

  // Each listener outlives the sequencer, and hears every event in the order added.
  void AddListener(FlashListener& listener);

  // A click on the status picture, or the auto-flash delay's expiry in auto mode.
  void RequestFlash();
  void OnHexChanged();
  // A run's output and its end, each handed over to the main thread first. Events of a run other
  // than the current one are ignored.
  void OnErrorOutputArrived(RunId run, const std::string& chunk);
  void OnRunEnded(RunId run, RunEnd end);

  const SequencerState& state() const { return state_; }
  // avrdude's arguments as the last request, or the launch after a reset, expanded them.
  const std::vector<std::string>& flashArgs() const { return flashArgs_; }
  // The port the running flash has open; "" while none runs or its command names no port.
  std::string portInUse() const;
  bool holdingFlows() const { return holding_; }

 private:
  FlashRequest ReadRequest(int logMode);
  // The action: ends the run of ours that goes on, so that it is not taken for another program
  // holding the port, and so that only one avrdude ever holds it.
  void EndOurRun();
  // The question: who else holds the port this request opens first; "" when nobody does.
  std::string OtherHolderOf(const FlashRequest& request);

  void Enter(FlashStep next);
  void EnterRewrite(RewriteStep next);
  void LaunchDelayEnded();
  void BootloaderArrived(const std::string& port);
  void Launch(const FlashRequest& request, const std::string& port);
  // An automatic flash that cannot begin fails; a flash that goes on still ends by itself.
  void FailWithoutFlash(const std::string& reason);
  FlashOutcome OutcomeOf(const flash_step::Running& run, const RunEnd& end);
  void QuietDelayEnded();
  void IncompleteTimeEnded();
  // A run that moved bytes since the last look is alive, though it printed nothing.
  void LookAtActivity();
  void Hold(bool on);

  template <typename Event, typename... Args>
  void Tell(Event event, const Args&... args) {
    for (FlashListener* listener : listeners_) {
      (listener->*event)(args...);
    }
  }

  AvrdudeLauncher& launcher_;
  FlashInputs& inputs_;
  PortUsers* portUsers_;
  BoardReset* boardReset_;
  FlowHold hold_;
  std::vector<FlashListener*> listeners_;

  SequencerState state_;
  bool holding_ = false;
  std::vector<std::string> flashArgs_;
  RunId lastRun_ = 0;
  ErrorTail errorTail_;
  FlashProgress progress_;
  std::optional<std::uint64_t> bytesMoved_;  // at the last look

  std::unique_ptr<OneShotTimer> quietDelay_;
  // Counts from the HEX file's last write; matters while the rest of a file is awaited.
  std::unique_ptr<OneShotTimer> sinceLastWrite_;
  std::unique_ptr<OneShotTimer> launchDelay_;
  std::unique_ptr<OneShotTimer> bootloaderTime_;
  std::unique_ptr<OneShotTimer> watchdog_;
  std::unique_ptr<OneShotTimer> activityLook_;
};

}  // namespace quillbrook
