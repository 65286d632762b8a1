// flash_sequencer.cpp: decides when a flash starts, takes it through its steps and says how it
// ended.
#include "flash/flash_sequencer.h"

#include <type_traits>
#include <utility>

#include "flash/avrdude_command_line.h"

namespace quillbrook {
namespace {

template <typename... Steps>
struct Overloaded : Steps... {
  using Steps::operator()...;
};
template <typename... Steps>
Overloaded(Steps...) -> Overloaded<Steps...>;

std::vector<std::string> Arguments(const FlashRequest& request, const std::string& port) {
  // The log mode strips the template, as a console command line is.
  return AvrdudeArguments(request.paramTemplate, port, request.hexPath,
                          request.withLog ? CommandLineForm::kStripped : CommandLineForm::kAsBuilt);
}

// Only a port that the command names is used by it: a template for a programmer on USB (-P usb)
// leaves the selected serial port alone.
std::string PortNamed(const FlashRequest& request, const std::string& port) {
  return !port.empty() && Arguments(request, "") != Arguments(request, port) ? port : std::string();
}

}  // namespace

std::string StateName(const SequencerState& state) {
  const char* rewrite =
      std::visit(Overloaded{[](const rewrite_step::Quiet&) { return "Quiet"; },
                            [](const rewrite_step::WaitingForQuiet&) { return "WaitingForQuiet"; },
                            [](const rewrite_step::CheckingHex&) { return "CheckingHex"; }},
                 state.rewrite);
  const std::string flash = std::visit(
      Overloaded{[](const flash_step::Idle&) -> std::string { return "Idle"; },
                 [](const flash_step::LaunchPending&) -> std::string { return "LaunchPending"; },
                 [](const flash_step::Resetting&) -> std::string { return "Resetting"; },
                 [](const flash_step::WaitingForBootloader&) -> std::string {
                   return "WaitingForBootloader";
                 },
                 [](const flash_step::Running& running) -> std::string {
                   return "Running on '" + running.port + "'";
                 },
                 [](const flash_step::Ended& ended) -> std::string {
                   return ended.outcome.done ? "Ended done"
                                             : "Ended failed: " + ended.outcome.reason;
                 }},
      state.flash);
  return std::string(rewrite) + " / " + flash;
}

FlashSequencer::FlashSequencer(TimerFactory& timers, TimerFactory& runTimers,
                               AvrdudeLauncher& launcher, FlashInputs& inputs, PortUsers* portUsers,
                               BoardReset* boardReset, FlowHold hold)
    : launcher_(launcher),
      inputs_(inputs),
      portUsers_(portUsers),
      boardReset_(boardReset),
      hold_(std::move(hold)) {
  quietDelay_ = timers.CreateTimer(kAutoFlashDelay, [this] { QuietDelayEnded(); });
  sinceLastWrite_ = timers.CreateTimer(kIncompleteTime, [this] { IncompleteTimeEnded(); });
  launchDelay_ = timers.CreateTimer(kLaunchDelay, [this] { LaunchDelayEnded(); });
  bootloaderTime_ = timers.CreateTimer(kBootloaderTime, [this] {
    Enter(flash_step::Ended{FlashOutcome::Failed(
        "the board did not start its bootloader - press its reset button and try again")});
  });
  watchdog_ = runTimers.CreateTimer(kWatchdogTime, [this] {
    EndOurRun();
    Enter(flash_step::Ended{FlashOutcome::Failed("avrdude stopped responding")});
  });
  activityLook_ = runTimers.CreateTimer(kActivityLook, [this] { LookAtActivity(); });
}

void FlashSequencer::AddListener(FlashListener& listener) {
  listeners_.push_back(&listener);
}

std::string FlashSequencer::portInUse() const {
  const auto* running = std::get_if<flash_step::Running>(&state_.flash);
  return running != nullptr ? running->port : std::string();
}

void FlashSequencer::Enter(FlashStep next) {
  // Leaving a step stops what it started. A request within the launch delay replaces the one
  // before it, whose delay goes on: of two clicks, one launch follows, with the later arguments.
  const bool stillPending = std::holds_alternative<flash_step::LaunchPending>(next);
  std::visit(Overloaded{[this, stillPending](const flash_step::LaunchPending&) {
                          if (!stillPending) {
                            launchDelay_->Stop();
                          }
                        },
                        [this](const flash_step::WaitingForBootloader&) {
                          bootloaderTime_->Stop();
                          if (boardReset_ != nullptr) {
                            boardReset_->StopWaiting();
                          }
                        },
                        [this](const flash_step::Running& running) {
                          watchdog_->Stop();
                          activityLook_->Stop();
                          if (!running.port.empty()) {
                            Tell(&FlashListener::OnPortInUse, std::string());
                          }
                        },
                        [](const auto&) {}},
             state_.flash);
  state_.flash = std::move(next);
  std::visit(
      Overloaded{[this](const flash_step::LaunchPending&) { launchDelay_->Start(); },
                 [this](const flash_step::WaitingForBootloader&) { bootloaderTime_->Start(); },
                 [this](const flash_step::Running& running) {
                   if (!running.port.empty()) {
                     Tell(&FlashListener::OnPortInUse, running.port);
                   }
                   if (running.withLog) {
                     Hold(true);
                     return;
                   }
                   bytesMoved_ = launcher_.RunBytesMoved();
                   watchdog_->Start();
                   activityLook_->Start();
                 },
                 [this](const flash_step::Ended& ended) {
                   Tell(&FlashListener::OnFlashEnded, ended.outcome);
                 },
                 [](const auto&) {}},
      state_.flash);
  // Last: what waited for the end of a run with log comes after its outcome is shown.
  if (!std::holds_alternative<flash_step::Running>(state_.flash)) {
    Hold(false);
  }
}

void FlashSequencer::EnterRewrite(RewriteStep next) {
  state_.rewrite = std::move(next);
}

FlashRequest FlashSequencer::ReadRequest(int logMode) {
  FlashRequest request;
  request.paramTemplate = inputs_.ParamTemplate();
  request.port = inputs_.Port();
  request.hexPath = inputs_.HexPath();
  request.withLog = logMode == 1;
  request.touch = inputs_.TouchesAt1200Baud();
  return request;
}

void FlashSequencer::RequestFlash() {
  if (std::holds_alternative<rewrite_step::CheckingHex>(state_.rewrite)) {
    EnterRewrite(rewrite_step::Quiet{});
  }
  const int logMode = inputs_.LogMode();
  const FlashRequest request = ReadRequest(logMode);
  flashArgs_ = Arguments(request, request.port);
  if (logMode != 0 && logMode != 1) {
    // A log mode this program never writes: the request is computed, but nothing is launched.
    return;
  }
  // The run still going is ended by this request; how it ends no longer tells anything.
  EndOurRun();
  if (SplitCommandLineWords(request.paramTemplate).empty()) {
    // avrdude without arguments prints its usage text, ends with status 0 and touches nothing.
    Enter(flash_step::Ended{FlashOutcome::Failed("this board type has no avrdude parameters")});
    return;
  }
  // The delay starts first: the look at the port's holders and the picture are no part of it.
  Enter(flash_step::LaunchPending{request});
  if (const std::string holder = OtherHolderOf(request); !holder.empty()) {
    Enter(flash_step::Ended{FlashOutcome::Failed("port busy - held by " + holder)});
    return;
  }
  Tell(&FlashListener::OnFlashStarted);
}

void FlashSequencer::EndOurRun() {
  if (std::holds_alternative<flash_step::Running>(state_.flash)) {
    Enter(flash_step::Idle{});
  }
  launcher_.EndRun();
}

std::string FlashSequencer::OtherHolderOf(const FlashRequest& request) {
  // The touch opens the board's port whatever the command names.
  const std::string port = request.touch ? request.port : PortNamed(request, request.port);
  return port.empty() || portUsers_ == nullptr ? std::string() : portUsers_->OtherHolderOf(port);
}

void FlashSequencer::LaunchDelayEnded() {
  const auto* pending = std::get_if<flash_step::LaunchPending>(&state_.flash);
  if (pending == nullptr) {
    return;
  }
  const FlashRequest request = pending->request;
  if (!request.touch) {
    Launch(request, request.port);
    return;
  }
  Enter(flash_step::Resetting{request});
  const std::string problem =
      boardReset_ == nullptr
          ? std::string("this system cannot reset the board into its bootloader")
          : boardReset_->ResetIntoBootloader(
                request.port, [this](const std::string& port) { BootloaderArrived(port); });
  if (!problem.empty()) {
    Enter(flash_step::Ended{FlashOutcome::Failed(problem)});
    return;
  }
  Enter(flash_step::WaitingForBootloader{request});
}

void FlashSequencer::BootloaderArrived(const std::string& port) {
  const auto* waiting = std::get_if<flash_step::WaitingForBootloader>(&state_.flash);
  if (waiting == nullptr) {
    return;
  }
  Launch(FlashRequest(waiting->request), port);
}

void FlashSequencer::Launch(const FlashRequest& request, const std::string& port) {
  flashArgs_ = Arguments(request, port);
  errorTail_.Clear();
  progress_.Reset();
  const RunId run = ++lastRun_;
  const LaunchResult result = request.withLog ? launcher_.LaunchWithLog(flashArgs_, run)
                                              : launcher_.LaunchWithoutLog(flashArgs_, run);
  if (result != LaunchResult::kStarted) {
    Enter(flash_step::Ended{FlashOutcome::Failed(ReasonForLaunch(result))});
    return;
  }
  Enter(flash_step::Running{run, PortNamed(request, port), request.withLog, flashArgs_});
}

void FlashSequencer::FailWithoutFlash(const std::string& reason) {
  const FlashOutcome outcome = FlashOutcome::Failed(reason);
  if (std::holds_alternative<flash_step::Idle>(state_.flash) ||
      std::holds_alternative<flash_step::Ended>(state_.flash)) {
    Enter(flash_step::Ended{outcome});
    return;
  }
  Tell(&FlashListener::OnFlashEnded, outcome);
}

void FlashSequencer::LookAtActivity() {
  if (!std::holds_alternative<flash_step::Running>(state_.flash)) {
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
  sinceLastWrite_->Stop();
  sinceLastWrite_->Start();
  // One rewrite gives a burst of notifications; the delay counts from the first of them, and from
  // before anyone hears of it.
  quietDelay_->Start();
  EnterRewrite(rewrite_step::WaitingForQuiet{});
  if (std::holds_alternative<flash_step::Ended>(state_.flash)) {
    Enter(flash_step::Idle{});
  }
  Tell(&FlashListener::OnChangesDetected);
}

void FlashSequencer::QuietDelayEnded() {
  if (inputs_.AutoMode() != 1) {
    EnterRewrite(rewrite_step::Quiet{});
    return;
  }
  if (inputs_.CheckHex().result == HexFileCheck::Result::kIncomplete) {
    // Flashed half-written, the board would hold a cut image; the rest of the file is awaited.
    EnterRewrite(rewrite_step::CheckingHex{});
    return;
  }
  EnterRewrite(rewrite_step::Quiet{});
  RequestFlash();
}

void FlashSequencer::IncompleteTimeEnded() {
  if (!std::holds_alternative<rewrite_step::CheckingHex>(state_.rewrite)) {
    return;
  }
  EnterRewrite(rewrite_step::Quiet{});
  const HexFileCheck check = inputs_.CheckHex();
  if (check.result == HexFileCheck::Result::kIncomplete) {
    FailWithoutFlash(HexFileProblemText(check));
  } else if (inputs_.AutoMode() == 1) {
    RequestFlash();  // whole by now, though its last writes went unreported
  }
}

FlashOutcome FlashSequencer::OutcomeOf(const flash_step::Running& run, const RunEnd& end) {
  const std::vector<std::string> output = errorTail_.Lines();
  if (const std::optional<std::string> rejected = ReasonForRejectedOptions(output, run.arguments)) {
    return FlashOutcome::Failed(*rejected);
  }
  if (end.Succeeded()) {
    return FlashOutcome::Done();
  }
  return FlashOutcome::Failed(ReasonForFailedRun(output, end, [this, port = run.port] {
    return port.empty() || portUsers_ == nullptr ? std::string() : portUsers_->OtherHolderOf(port);
  }));
}

void FlashSequencer::OnErrorOutputArrived(RunId run, const std::string& chunk) {
  const auto* running = std::get_if<flash_step::Running>(&state_.flash);
  if (running == nullptr || running->run != run) {
    return;
  }
  if (!running->withLog) {
    watchdog_->Stop();
    watchdog_->Start();
  }
  errorTail_.Append(chunk);
  if (progress_.Feed(chunk)) {
    Tell(&FlashListener::OnFlashProgress, progress_);
  }
}

void FlashSequencer::OnRunEnded(RunId run, RunEnd end) {
  const auto* running = std::get_if<flash_step::Running>(&state_.flash);
  if (running == nullptr || running->run != run) {
    return;
  }
  Enter(flash_step::Ended{OutcomeOf(*running, end)});
}

}  // namespace quillbrook
