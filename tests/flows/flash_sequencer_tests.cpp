// flash_sequencer_tests.cpp: when flashes start and end, and what the indicator shows, in time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flash/flash_sequencer.h"
#include "flash/flash_status_display.h"
#include "tests/support/fake_launcher.h"
#include "tests/support/fake_main_thread.h"
#include "tests/support/fake_views.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeAvrdudeLauncher;
using testing::FakeStatusView;
using ::testing::IsEmpty;
using Kind = FakeAvrdudeLauncher::Kind;
using Launch = FakeAvrdudeLauncher::Launch;

// Short aliases for the five states, so the expected timelines below fit on a line.
constexpr FlashState kNoChanges = FlashState::kNoChanges;
constexpr FlashState kDetected = FlashState::kChangesDetected;
constexpr FlashState kFlashing = FlashState::kFlashing;
constexpr FlashState kDone = FlashState::kDone;
constexpr FlashState kFailed = FlashState::kFailed;

// What each state's hint says, written out here rather than taken from the code under test. A
// failure's hint goes on with its reason, checked by the tests that cause it.
std::string HintOf(FlashState state) {
  // The array is indexed by the state's numeric value, so its order must match the enum:
  // kNoChanges 0 through kFailed 4. The hold test's "release after state 3" after a clean exit and
  // "state 4" after a failing one bear out kDone as 3 and kFailed as 4. Only the failure text is a
  // prefix; its reason follows it.
  constexpr std::array<const char*, 5> kHints = {"No changes", "Changes detected!", "Flashing ...",
                                                 "Done", "Failed: "};
  // Any state outside these five has no entry here; every test passes one of the aliases above.
  return kHints[static_cast<std::size_t>(state)];
}

// One shown state with the virtual moment it was shown at; defaulted equality lets ElementsAre
// compare whole timelines.
struct Step {
  std::chrono::milliseconds at;
  FlashState state;
  bool operator==(const Step&) const = default;
};

// Lets gtest print a Step in a failure message as milliseconds and the state's number instead of
// raw bytes.
void PrintTo(const Step& step, std::ostream* out) {
  *out << "{" << step.at.count() << " ms, state " << static_cast<int>(step.state) << "}";
}

// Wires a real FlashSequencer and FlashStatusDisplay to a virtual clock and fakes for the
// launcher, the status view, the inputs, the port holders and the board reset, so every timer runs
// only when a test moves the clock.
class FlashSequencerTest : public ::testing::Test {
 protected:
  // Every state shown so far, with its moment; each must have come with its own hint.
  std::vector<Step> Timeline() const {
    // Each entry's hint is checked while the timeline is built, so any test that reads Timeline
    // also checks every text it caused.
    std::vector<Step> steps;
    for (const FakeStatusView::Shown& shown : status_.shown()) {
      if (shown.state == kFailed) {
        // rfind with position 0 only matches at the start, so this asks that the failure hint
        // begin with "Failed: ", whatever reason follows.
        EXPECT_EQ(shown.hint.rfind(HintOf(kFailed), 0), 0u) << shown.hint;
      } else {
        EXPECT_EQ(shown.hint, HintOf(shown.state)) << "at " << shown.at.count() << " ms";
      }
      steps.push_back(Step{shown.at, shown.state});
    }
    // The view must also report no stray hints, on top of the per-state checks above.
    EXPECT_EQ(status_.strayHints(), 0);
    return steps;
  }
  const std::vector<Launch>& Launches() const { return launcher_.launches(); }

  // Moves the clock to an absolute moment rather than by a step. Timers due by then fire during
  // the advance, which is why a launch checked at exactly 2100 ms is already recorded.
  void AdvanceTo(std::chrono::milliseconds moment) { clock_.Advance(moment - clock_.Now()); }
  // Moves to the moment first, then calls the given sequencer member, so the event carries that
  // moment as its time.
  void At(std::chrono::milliseconds moment, void (FlashSequencer::*event)()) {
    AdvanceTo(moment);
    (sequencer_.*event)();
  }
  // The arguments the fixture's sources expand to.
  std::vector<std::string> ArgsFor(const std::string& hexPath) const {
    // Mirrors the default template_ by hand: %1 becomes port_ and %2 the HEX path. It only matches
    // while a test keeps that template.
    return {"-c", "arduino", "-P", port_, "-U", "flash:w:" + hexPath + ":i"};
  }

  // Member pointers for At: a click requests a flash at once, while a HEX change starts the quiet
  // delay.
  static constexpr auto kClick = &FlashSequencer::RequestFlash;
  static constexpr auto kHexChanged = &FlashSequencer::OnHexChanged;
  // The current run's reader-thread events, as the main thread receives them.
  void Output(std::chrono::milliseconds moment, const std::string& chunk = "avrdude: writing\n") {
    AdvanceTo(moment);
    sequencer_.OnErrorOutputArrived(launcher_.currentRun(), chunk);
  }
  // Ends the current run with an exit status. Like Output, it reaches the sequencer directly, with
  // no main-thread hand-over in between.
  void Exit(std::chrono::milliseconds moment, int status = 0) {
    AdvanceTo(moment);
    sequencer_.OnRunEnded(launcher_.currentRun(), RunEnd::Exited(status));
  }

  // The same virtual clock fills both clock parameters of the sequencer and feeds the display, the
  // fake view and the fake launcher.
  testing::VirtualClock clock_;
  // The view reads the clock for each shown state, so each recorded entry carries the moment it
  // appeared.
  FakeStatusView status_{[this] { return clock_.Now(); }, nullptr};
  // The launcher's reader-thread events go straight into the sequencer. Here they are synchronous;
  // the program flow tests go through a fake main thread instead.
  FakeAvrdudeLauncher launcher_{
      LaunchEvents{[this](RunId run, const std::string& chunk) {
                     sequencer_.OnErrorOutputArrived(run, chunk);
                   },
                   [this](RunId run, RunEnd end) { sequencer_.OnRunEnded(run, end); }},
      [this] { return clock_.Now(); }};

  // %1 is replaced by the port and %2 by the HEX path when the request reads the template.
  std::string template_ = "-c arduino -P %1 -U flash:w:%2:i";
  std::string port_ = "/dev/ttyUSB0";
  std::string hexPath_ = "build/blink.hex";
  int autoMode_ = 0;
  int logMode_ = 0;
  // Counts template reads. The tests use it to tell how many requests computed their arguments,
  // for example one for a burst of notifications.
  int templateReads_ = 0;
  // A real file the completeness check reads; none by default.
  std::string hexFile_;
  // Who holds which port, as "name (pid N)"; and each port asked about, with the run recorded by
  // the launcher at that moment.
  std::map<std::string, std::string> holders_;
  // Records the launcher's current run at each question. A 0 there shows that the run a click
  // replaces was already ended when its port was looked at.
  std::vector<std::pair<std::string, RunId>> holderQuestions_;
  // The hold of the program's flows, with what was shown when it changed.
  std::vector<std::string> holds_;
  // What the fixture's requests read, from the fields above.
  class Inputs : public FlashInputs {
   public:
    explicit Inputs(FlashSequencerTest& test) : test_(test) {}
    // Each read counts, so a request that never reads the template, such as an auto-mode delay
    // that finds manual mode, leaves the count unchanged.
    std::string ParamTemplate() override {
      ++test_.templateReads_;
      return test_.template_;
    }
    bool TouchesAt1200Baud() override { return test_.touch_; }
    std::string Port() override { return test_.port_; }
    std::string HexPath() override { return test_.hexPath_; }
    int AutoMode() override { return test_.autoMode_; }
    int LogMode() override { return test_.logMode_; }
    // With no real file set, this returns a default check. That is the same value the check gives
    // for binary input, which the HEX table shows is not refused.
    HexFileCheck CheckHex() override {
      return test_.hexFile_.empty() ? HexFileCheck{} : CheckIntelHexFile(test_.hexFile_);
    }

   private:
    FlashSequencerTest& test_;
  };
  class Users : public PortUsers {
   public:
    explicit Users(FlashSequencerTest& test) : test_(test) {}
    // An empty string means no other program holds the port; a map entry stands for a holder as
    // "name (pid N)".
    std::string OtherHolderOf(const std::string& port) override {
      test_.holderQuestions_.emplace_back(port, test_.launcher_.currentRun());
      const auto holder = test_.holders_.find(port);
      return holder == test_.holders_.end() ? std::string() : holder->second;
    }

   private:
    FlashSequencerTest& test_;
  };
  // A native-USB board: records each touch with the step the sequencer was in, and brings its
  // bootloader's port when the test says so.
  class Reset : public BoardReset {
   public:
    explicit Reset(FlashSequencerTest& test) : test_(test) {}
    std::string ResetIntoBootloader(const std::string& port,
                                    std::function<void(const std::string&)> arrived) override {
      // Records the port together with the sequencer's state at the moment of the touch. The path
      // tests expect "Quiet / Resetting", which proves the touch happens in that step.
      touches.push_back(port + " in " + StateName(test_.sequencer_.state()));
      // A set problem is returned as the failure reason, and no callback is kept, so no bootloader
      // can arrive for that touch.
      if (!problem.empty()) {
        return problem;
      }
      arrived_ = std::move(arrived);
      return {};
    }
    // Counts the stops and drops the callback, so a later Arrive finds nobody waiting and returns
    // false.
    void StopWaiting() override {
      ++stops;
      arrived_ = nullptr;
    }
    // The bootloader shows up as `port`; false when nobody waits for it.
    bool Arrive(const std::string& port) {
      if (!arrived_) {
        return false;
      }
      // Copies the callback before calling it: the sequencer calls StopWaiting from inside, which
      // clears arrived_. The copy keeps the function alive until it returns.
      const auto arrived = arrived_;
      arrived(port);
      return true;
    }
    std::vector<std::string> touches;
    std::string problem;  // what the next touches fail with; "" for none
    int stops = 0;

   private:
    FlashSequencerTest& test_;
    std::function<void(const std::string&)> arrived_;
  };

  // Whether the board needs a 1200-baud touch. It is read through Inputs at each request, so a
  // test can set it after construction.
  bool touch_ = false;
  Inputs inputs_{*this};
  Users users_{*this};
  Reset reset_{*this};
  // Turns the sequencer's state changes into the picture and hint on the fake view; it listens
  // through the registration below.
  FlashStatusDisplay display_{clock_, status_};
  // The FlowHold callbacks record each hold and release. A release also records the state on view
  // at that moment, which lets the tests check that the outcome is shown before the flows go on.
  FlashSequencer sequencer_{
      clock_,
      clock_,
      launcher_,
      inputs_,
      &users_,
      &reset_,
      FlowHold{[this] { holds_.push_back("hold"); },
               [this] {
                 holds_.push_back("release after state " +
                                  std::to_string(static_cast<int>(status_.Current())));
               }}};
  // Listens from the start, as the program's status picture does.
  const bool listening_ = [this] {
    // Runs during member initialization. It works only because sequencer_ and display_ are
    // declared above and so are already built; moving it above them would register into an unbuilt
    // object.
    sequencer_.AddListener(display_);
    return true;
  }();
};

// Show must push an entry even when the state is already current; six calls give six entries, both
// duplicates included.
TEST_F(FlashSequencerTest, EveryStateShowsItsPictureAndTextEvenWhenAlreadyShown) {
  for (FlashState state : {kNoChanges, kNoChanges, kDetected, kFlashing, kDone, kDone}) {
    display_.Show(state);
  }
  EXPECT_THAT(Timeline(),
              ElementsAre(Step{0ms, kNoChanges}, Step{0ms, kNoChanges}, Step{0ms, kDetected},
                          Step{0ms, kFlashing}, Step{0ms, kDone}, Step{0ms, kDone}));
}

// Auto mode: a 2000 ms quiet delay from the change, then 100 ms more to the launch. So the states
// are detected at 0, flashing at 2000, launch at 2100, done at the exit at 9500, and "No changes"
// 2000 ms later at 11500.
TEST_F(FlashSequencerTest, AutoModeWithoutLogFlashesARewriteAndEndsWithAvrdude) {
  autoMode_ = 1;
  At(0ms, kHexChanged);
  AdvanceTo(1999ms);
  // No template read by 1999 ms: the arguments are only computed when the quiet delay ends.
  EXPECT_EQ(templateReads_, 0);
  AdvanceTo(2099ms);
  EXPECT_THAT(Launches(), IsEmpty());
  AdvanceTo(2100ms);
  EXPECT_THAT(Launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 2100ms}));
  // Output, however long its pauses, decides nothing: avrdude's exit does.
  Output(2300ms);
  Output(3000ms);
  // Six silent seconds after the last output at 3000 ms are far short of the 30 s watchdog, so the
  // state is still flashing.
  AdvanceTo(9000ms);
  EXPECT_EQ(status_.Current(), kFlashing);
  Exit(9500ms, 0);
  AdvanceTo(20000ms);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kDetected}, Step{2000ms, kFlashing},
                                      Step{9500ms, kDone}, Step{11500ms, kNoChanges}));
  EXPECT_EQ(Launches().size(), 1u);
}

// Manual mode only shows the change. The click at 5000 ms shows flashing at once and launches with
// log 100 ms later, at 5100.
TEST_F(FlashSequencerTest, ManualModeWithLogFlashesAtAClickAndEndsWithAvrdude) {
  logMode_ = 1;
  At(0ms, kHexChanged);
  AdvanceTo(5000ms);  // manual: the change is only shown
  At(5000ms, kClick);
  AdvanceTo(5099ms);
  EXPECT_THAT(Launches(), IsEmpty());
  AdvanceTo(5100ms);
  EXPECT_THAT(Launches(), ElementsAre(Launch{Kind::kWithLog, ArgsFor("build/blink.hex"), 5100ms}));
  // The terminal's return says nothing: avrdude's own end, whenever it comes, does.
  AdvanceTo(9000ms);
  EXPECT_EQ(status_.Current(), kFlashing);
  Exit(9500ms, 0);
  AdvanceTo(20000ms);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kDetected}, Step{5000ms, kFlashing},
                                      Step{9500ms, kDone}, Step{11500ms, kNoChanges}));
}

// The delay runs from the first notification and is not pushed back: changes at 0, 500 and 1500
// give one flash at 2000. A change at 2500 starts a fresh delay, so the flash is at 4500 and the
// launch at 4600.
TEST_F(FlashSequencerTest, ABurstOfNotificationsGivesOneRequestTwoSecondsAfterTheFirst) {
  autoMode_ = 1;
  At(0ms, kHexChanged);
  At(500ms, kHexChanged);
  At(1500ms, kHexChanged);
  AdvanceTo(2400ms);
  EXPECT_EQ(templateReads_, 1);
  // The delay has run out, so a fourth notification starts a wait of its own.
  At(2500ms, kHexChanged);
  AdvanceTo(4499ms);
  EXPECT_EQ(templateReads_, 1);
  AdvanceTo(4600ms);
  EXPECT_EQ(templateReads_, 2);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kDetected}, Step{500ms, kDetected},
                                      Step{1500ms, kDetected}, Step{2000ms, kFlashing},
                                      Step{2500ms, kDetected}, Step{4500ms, kFlashing}));
  EXPECT_THAT(Launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 2100ms},
                          Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 4600ms}));
}

// Runs the two-click case once without log (0) and once with log (1).
class TwoClicksTest : public FlashSequencerTest, public ::testing::WithParamInterface<int> {};

// The second click at 60 ms falls inside the first click's 100 ms launch delay. It re-reads the
// template, giving two reads, but gives one launch, still at 100 ms, with the second click's HEX
// path.
TEST_P(TwoClicksTest, WithinTheLaunchDelayGiveOneLaunchWithTheSecondClicksArguments) {
  logMode_ = GetParam();
  At(0ms, kClick);
  hexPath_ = "build/second.hex";
  At(60ms, kClick);
  AdvanceTo(10000ms);
  EXPECT_EQ(templateReads_, 2);
  EXPECT_EQ(sequencer_.flashArgs(), ArgsFor("build/second.hex"));
  const Kind kind = logMode_ == 1 ? Kind::kWithLog : Kind::kWithoutLog;
  EXPECT_THAT(Launches(), ElementsAre(Launch{kind, ArgsFor("build/second.hex"), 100ms}));
  EXPECT_THAT(Timeline().front(), (Step{0ms, kFlashing}));
  EXPECT_THAT(Timeline().at(1), (Step{60ms, kFlashing}));
}

// The name generator gives the instances readable suffixes instead of numeric indices.
INSTANTIATE_TEST_SUITE_P(LogModes, TwoClicksTest, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 1 ? "WithLog" : "WithoutLog";
});

// A rewrite at 1000 ms during a no-log run shows detected; in auto mode it flashes at 3000 and
// launches at 3100, replacing the first avrdude. endedRuns of 1 shows that the first run was
// ended, and its late output and exit at 3100 leave the timeline untouched.
TEST_F(FlashSequencerTest, ARewriteDuringANoLogFlashIsShownAndFlashedAgainInAutoMode) {
  autoMode_ = 1;
  At(0ms, kClick);
  Output(200ms);
  At(1000ms, kHexChanged);
  Output(1500ms);  // the first avrdude is still writing
  // Kept so the old run's queued events can be sent under its own id after the replacement.
  const RunId first = launcher_.currentRun();
  hexPath_ = "build/rebuilt.hex";
  AdvanceTo(3100ms);  // the second launch replaces the first avrdude
  // What the first run still had queued for the main thread says nothing about the second.
  sequencer_.OnErrorOutputArrived(first, "avrdude: writing\n");
  sequencer_.OnRunEnded(first, RunEnd::Exited(1));
  Output(3600ms);
  Exit(4000ms, 0);
  AdvanceTo(20000ms);
  EXPECT_THAT(Launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 100ms},
                          Launch{Kind::kWithoutLog, ArgsFor("build/rebuilt.hex"), 3100ms}));
  EXPECT_EQ(launcher_.endedRuns(), 1);
  EXPECT_THAT(Timeline(),
              ElementsAre(Step{0ms, kFlashing}, Step{1000ms, kDetected}, Step{3000ms, kFlashing},
                          Step{4000ms, kDone}, Step{6000ms, kNoChanges}));
}

// In manual mode a rewrite during a run stays shown as detected. Progress output must not
// overwrite it, yet the run's exit still shows done at 2200 and "No changes" at 4200.
TEST_F(FlashSequencerTest, ARewriteInManualModeStaysShownUntilTheRunningFlashEnds) {
  At(0ms, kClick);
  Output(200ms);
  At(1000ms, kHexChanged);
  Output(1200ms, "Writing | ##########");  // its progress does not cover the change
  Exit(2200ms, 0);
  AdvanceTo(20000ms);
  EXPECT_EQ(Launches().size(), 1u);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kFlashing}, Step{1000ms, kDetected},
                                      Step{2200ms, kDone}, Step{4200ms, kNoChanges}));
  EXPECT_EQ(status_.lastHint(), "No changes");
}

// A click at 1000 ms pends a new launch at 1100. The old run's exit at 1050 comes before that
// launch and still must not count, so the state stays flashing until the new run exits at 1500.
TEST_F(FlashSequencerTest, AClickDuringANoLogFlashStartsANewOneAndTheOldRunsEndIsIgnored) {
  At(0ms, kClick);
  Output(150ms);
  At(1000ms, kClick);
  Exit(1050ms, 0);  // the old run ends before the new one is launched: too late to count
  AdvanceTo(1100ms);
  EXPECT_EQ(status_.Current(), kFlashing);
  Exit(1500ms, 0);
  AdvanceTo(20000ms);
  EXPECT_THAT(Launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 100ms},
                          Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 1100ms}));
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kFlashing}, Step{1000ms, kFlashing},
                                      Step{1500ms, kDone}, Step{3500ms, kNoChanges}));
}

// With log, the flows are held from the launch, not from the click, and released only after the
// outcome is shown; "release after state 3" means done was on view first.
TEST_F(FlashSequencerTest, ARunWithLogHoldsTheFlowsUntilItsOutcomeIsShown) {
  logMode_ = 1;
  At(0ms, kClick);
  EXPECT_TRUE(holds_.empty()) << "nothing is held before the launch";
  AdvanceTo(100ms);
  EXPECT_THAT(holds_, ElementsAre("hold"));
  EXPECT_TRUE(sequencer_.holdingFlows());
  Output(1000ms, "Writing | #####");
  // The run's own output still updates the hint while the flows are held: 5 bar marks give 10%.
  EXPECT_EQ(status_.lastHint(), "Flashing ... 10% writing") << "its own output is never held";
  Exit(3000ms, 0);
  EXPECT_THAT(holds_, ElementsAre("hold", "release after state 3"));
  EXPECT_FALSE(sequencer_.holdingFlows());

  // A run that cannot start holds nothing; a silent one holds until its console is closed, which
  // ends avrdude: no watchdog ends a run the user watches.
  launcher_.result = LaunchResult::kTerminalNotFound;
  At(10000ms, kClick);
  AdvanceTo(10100ms);
  EXPECT_EQ(holds_.size(), 2u);
  launcher_.result = LaunchResult::kStarted;
  At(20000ms, kClick);
  // Launched at 20100 ms and silent for 70 s, this log run is still held; only its exit at 91000
  // releases it, after the failure is shown.
  AdvanceTo(90100ms);
  EXPECT_THAT(holds_, ElementsAre("hold", "release after state 3", "hold"));
  Exit(91000ms, 1);
  EXPECT_THAT(holds_,
              ElementsAre("hold", "release after state 3", "hold", "release after state 4"));
}

// Log modes other than 0 and 1 still read the template and compute the arguments, but show nothing
// and launch nothing for a click. An auto-mode change still shows detected.
class OtherLogModeTest : public FlashSequencerTest, public ::testing::WithParamInterface<int> {};

TEST_P(OtherLogModeTest, ComputesTheArgumentsButShowsAndLaunchesNothing) {
  logMode_ = GetParam();
  At(0ms, kClick);
  EXPECT_EQ(templateReads_, 1);
  EXPECT_EQ(sequencer_.flashArgs(), ArgsFor("build/blink.hex"));
  autoMode_ = 1;
  At(1000ms, kHexChanged);
  AdvanceTo(20000ms);
  EXPECT_EQ(templateReads_, 2);
  EXPECT_THAT(Launches(), IsEmpty());
  EXPECT_THAT(Timeline(), ElementsAre(Step{1000ms, kDetected}));
}

// Covers a value just above the two known modes, a negative one and a large one.
INSTANTIATE_TEST_SUITE_P(Values, OtherLogModeTest, ::testing::Values(2, -1, 100));

// The auto mode is read when the quiet delay ends, not when the change arrives. Auto at 0 ms but
// manual by 2000 gives no flash; manual at 5000 but auto just before 7000 flashes at 7000; a value
// of 2 never flashes. So there is exactly one template read.
TEST_F(FlashSequencerTest, TheAutoModeCountsWhenTheDelayRunsOut) {
  autoMode_ = 1;
  At(0ms, kHexChanged);
  AdvanceTo(1000ms);
  autoMode_ = 0;  // switched to manual while the delay runs: no flash
  At(5000ms, kHexChanged);
  AdvanceTo(6999ms);
  autoMode_ = 1;  // switched to auto just before the delay ends: a flash
  AdvanceTo(7000ms);
  autoMode_ = 2;  // only exactly 1 flashes
  At(20000ms, kHexChanged);
  AdvanceTo(30000ms);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kDetected}, Step{5000ms, kDetected},
                                      Step{7000ms, kFlashing}, Step{20000ms, kDetected}));
  EXPECT_EQ(templateReads_, 1);
}

// The log mode is read at the request: switching to 1 right after the click still launches without
// log.
TEST_F(FlashSequencerTest, TheLogModeCountsWhenTheFlashIsRequested) {
  At(0ms, kClick);
  logMode_ = 1;  // a switch after the request leaves the chosen launch as it was
  AdvanceTo(1000ms);
  EXPECT_THAT(Launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 100ms}));
}

// The first flash's "Done" at 500 ms would turn to "No changes" at 2500. The new flash starting at
// 1000 must not be ended by that pending return; only its own done at 1500 leads to "No changes"
// at 3500.
TEST_F(FlashSequencerTest, AnEarlierDoneHoldNeverEndsANewFlash) {
  At(0ms, kClick);
  Exit(500ms, 0);
  logMode_ = 1;
  At(1000ms, kClick);  // "Done" of the first is still held
  Exit(1500ms, 0);
  AdvanceTo(20000ms);
  EXPECT_THAT(Launches(), ElementsAre(Launch{Kind::kWithoutLog, ArgsFor("build/blink.hex"), 100ms},
                                      Launch{Kind::kWithLog, ArgsFor("build/blink.hex"), 1100ms}));
  EXPECT_THAT(Timeline(),
              ElementsAre(Step{0ms, kFlashing}, Step{500ms, kDone}, Step{1000ms, kFlashing},
                          Step{1500ms, kDone}, Step{3500ms, kNoChanges}));
}

// Each launch result that starts nothing fails at the launch moment with its own text and stays
// failed for a minute. The fake records every attempt, so the launch count equals the number of
// cases.
TEST_F(FlashSequencerTest, ALaunchThatStartsNothingFailsAtOnceWithItsReason) {
  struct Case {
    LaunchResult result;
    int logMode;
    const char* hint;
  };
  const Case cases[] = {
      {LaunchResult::kAvrdudeNotFound, 0,
       "Failed: avrdude not found - install avrdude or put it beside quillbrook"},
      {LaunchResult::kAvrdudeNotFound, 1,
       "Failed: avrdude not found - install avrdude or put it beside quillbrook"},
      {LaunchResult::kTerminalNotFound, 1, "Failed: no terminal emulator found for the log"},
      {LaunchResult::kInvalidArguments, 0,
       "Failed: the template gives an argument with a NUL character"},
      {LaunchResult::kStartFailed, 0, "Failed: avrdude could not be started"},
  };
  // Each case starts 60 s after the last, so a case's checks never see the previous case's timers.
  std::chrono::milliseconds moment = 0ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    launcher_.result = c.result;
    logMode_ = c.logMode;
    At(moment, kClick);
    AdvanceTo(moment + 100ms);
    ASSERT_EQ(status_.shown().back().state, kFailed);
    EXPECT_EQ(status_.shown().back().hint, c.hint);
    EXPECT_EQ(status_.shown().back().at, moment + 100ms);
    // A failure stays: no timer takes it back to "No changes".
    AdvanceTo(moment + 60000ms);
    EXPECT_EQ(status_.Current(), kFailed);
    moment += 60000ms;
  }
  EXPECT_EQ(Launches().size(), std::size(cases));
}

// The port is only checked when the template uses %1 and a port is selected. "-P%1", with no
// blank, still counts as using it. A busy port fails at the click itself; otherwise portInUse
// names the port while the run lasts.
TEST_F(FlashSequencerTest, APortAnotherProgramHoldsFailsTheFlashBeforeAvrdudeStarts) {
  holders_ = {{"/dev/ttyUSB0", "screen (pid 812)"}};
  const struct {
    std::string paramTemplate;
    std::string port;
    int logMode;
    bool launched;
  } cases[] = {
      {"-c arduino -P %1 -U flash:w:%2:i", "/dev/ttyUSB0", 0, false},
      {"-c arduino -P %1 -U flash:w:%2:i", "/dev/ttyUSB0", 1, false},
      {"-c arduino -P%1 -U flash:w:%2:i", "/dev/ttyUSB0", 0, false},
      {"-c arduino -P %1 -U flash:w:%2:i", "/dev/ttyACM0", 0, true},  // a free port
      {"-c usbasp -P usb -U flash:w:%2:i", "/dev/ttyUSB0", 0, true},  // the port is not used
      {"-c arduino -P %1 -U flash:w:%2:i", "", 0, true},              // no port selected
  };
  std::chrono::milliseconds moment = 0ms;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paramTemplate + " on '" + c.port + "', log mode " + std::to_string(c.logMode));
    template_ = c.paramTemplate;
    port_ = c.port;
    logMode_ = c.logMode;
    const std::size_t launchesBefore = Launches().size();
    At(moment, kClick);
    const std::size_t shownAtTheClick = status_.shown().size();
    AdvanceTo(moment + 100ms);

    EXPECT_EQ(Launches().size(), launchesBefore + (c.launched ? 1 : 0));
    // The flashing state is shown at the click, so a launch adds no entry to the view.
    EXPECT_EQ(status_.shown().size(), shownAtTheClick) << "nothing more at the launch";
    if (c.launched) {
      EXPECT_EQ(status_.Current(), kFlashing);
      // A template without %1 never reports a port in use.
      EXPECT_EQ(sequencer_.portInUse(), template_.find("%1") != std::string::npos ? port_ : "");
      Exit(moment + 200ms, 0);
      EXPECT_EQ(sequencer_.portInUse(), "");
    } else {
      EXPECT_EQ(status_.Current(), kFailed);
      EXPECT_EQ(status_.shown().back().hint, "Failed: port busy - held by screen (pid 812)");
      // At the click itself, without "Flashing ..." before it.
      EXPECT_EQ(status_.shown().back().at, moment);
      for (const FakeStatusView::Shown& shown : status_.shown()) {
        EXPECT_FALSE(shown.at == moment && shown.state == kFlashing);
      }
      EXPECT_EQ(sequencer_.portInUse(), "");
    }
    moment += 10000ms;
  }
  // No case with a busy port took the flows' hold, not even the one with log.
  EXPECT_THAT(holds_, IsEmpty());  // a busy port never starts a run with log
}

// Both questions saw run 0: none at the first click, and at the second the running avrdude was
// already ended. Otherwise our own avrdude would be named as the port's holder.
TEST_F(FlashSequencerTest, TheRunAClickReplacesIsEndedBeforeThePortIsLookedAt) {
  At(0ms, kClick);
  AdvanceTo(100ms);
  // Run ids start at 1; 0 stands for no current run.
  ASSERT_EQ(launcher_.currentRun(), 1u);
  ASSERT_EQ(sequencer_.portInUse(), port_);

  At(500ms, kClick);

  // Our own avrdude still holding the port would read as another program's.
  EXPECT_THAT(holderQuestions_, ElementsAre(std::pair<std::string, RunId>{port_, 0},
                                            std::pair<std::string, RunId>{port_, 0}));
  AdvanceTo(600ms);
  EXPECT_EQ(Launches().size(), 2u);
  EXPECT_EQ(status_.Current(), kFlashing);
}

// avrdude's error lines decide the reason ("port not found"), while the "done. Thank you." line,
// printed on failures too, does not turn it into success. The failure stays until the HEX change
// at 60000 ms replaces it with detected.
TEST_F(FlashSequencerTest, AFailedRunShowsItsReasonUntilTheNextRequestOrChange) {
  At(0ms, kClick);
  Output(200ms, "avrdude OS error: cannot open port /dev/ttyACM0: No such file or directory\n");
  Output(210ms, "avrdude error: unable to open programmer arduino on port /dev/ttyACM0\n");
  Output(220ms, "\navrdude done.  Thank you.\n\n");  // printed on failures too
  Exit(230ms, 1);
  AdvanceTo(60000ms);
  ASSERT_EQ(status_.Current(), kFailed);
  EXPECT_EQ(status_.shown().back().hint, "Failed: port not found - is the board plugged in?");

  At(60000ms, kHexChanged);  // a change ends the failure's display (manual mode: no flash)
  EXPECT_EQ(status_.Current(), kDetected);
  At(61000ms, kClick);
  Exit(62000ms, 0);
  AdvanceTo(70000ms);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kFlashing}, Step{230ms, kFailed},
                                      Step{60000ms, kDetected}, Step{61000ms, kFlashing},
                                      Step{62000ms, kDone}, Step{64000ms, kNoChanges}));
}

// A "not in sync" line becomes a hint about port, baud rate or board type. A run that ends as
// Failed, rather than exited, shows the reason it was given after "Failed: ".
TEST_F(FlashSequencerTest, AFailedLogRunFailsWithItsReason) {
  logMode_ = 1;
  At(0ms, kClick);
  Output(500ms, "avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00\n");
  Exit(1000ms, 1);
  At(2000ms, kClick);
  AdvanceTo(2100ms);
  sequencer_.OnRunEnded(launcher_.currentRun(),
                        RunEnd::Failed("the terminal did not start the log"));
  AdvanceTo(60000ms);
  EXPECT_THAT(Timeline(), ElementsAre(Step{0ms, kFlashing}, Step{1000ms, kFailed},
                                      Step{2000ms, kFlashing}, Step{2100ms, kFailed}));
  EXPECT_EQ(status_.shown()[1].hint,
            "Failed: the board does not answer - wrong port, baud rate or board type?");
  EXPECT_EQ(status_.shown()[3].hint, "Failed: the terminal did not start the log");
}

// The watchdog counts 30 s from the last output: the last line is at 55000 ms, so the run is ended
// at 85000. A run that prints nothing is ended 30 s after its launch: clicked at 90000, launched
// at 90100, ended at 120100.
TEST_F(FlashSequencerTest, AHungAvrdudeIsEndedAfterThirtySilentSeconds) {
  At(0ms, kClick);
  // A silent board: a line every few seconds, for longer than the watchdog's time in all.
  for (std::chrono::milliseconds at = 5000ms; at <= 55000ms; at += 5000ms) {
    Output(at, "avrdude: stk500_recv(): programmer is not responding\n");
  }
  EXPECT_EQ(status_.Current(), kFlashing);
  EXPECT_EQ(launcher_.endedRuns(), 0);
  AdvanceTo(84999ms);
  EXPECT_EQ(status_.Current(), kFlashing);
  AdvanceTo(85000ms);
  EXPECT_EQ(launcher_.endedRuns(), 1) << "the hung avrdude is killed";
  ASSERT_EQ(status_.Current(), kFailed);
  EXPECT_EQ(status_.shown().back().hint, "Failed: avrdude stopped responding");
  // And one that prints nothing at all after its start.
  At(90000ms, kClick);
  AdvanceTo(120099ms);
  EXPECT_EQ(status_.Current(), kFlashing);
  AdvanceTo(120100ms);
  EXPECT_EQ(status_.Current(), kFailed);
  EXPECT_EQ(launcher_.endedRuns(), 2);
}

// avrdude as the system sees it: how many bytes it has moved, over time, while it prints nothing.
struct QuietRun {
  const char* what;
  int logMode;
  // The byte counters at a moment after the launch; unset: the system tells nothing.
  std::function<std::optional<std::uint64_t>(std::chrono::milliseconds sinceLaunch)> bytes;
  std::chrono::milliseconds exitsAfter;  // after the launch, with status 0, if not ended first
  std::chrono::milliseconds endedAfter;  // after the launch, by the watchdog; 0: never
};

// writing(until) reports 1000 plus one byte per 10 ms after launch until `until`, then stays
// constant. With 10 s of writing the counter stops at 10000 ms and the run is ended at 40000. A
// counter that never moves, or none at all, ends the run at 30000. With log, no watchdog runs.
TEST_F(FlashSequencerTest, OnlyARunThatNeitherPrintsNorMovesBytesForThirtySecondsIsEnded) {
  // -q at 9600 baud: silent from the chip erase until avrdude is done, writing all along.
  const auto writing = [](std::chrono::milliseconds until) {
    return [until](std::chrono::milliseconds since) -> std::optional<std::uint64_t> {
      return 1000 + std::min(since, until).count() / 10;
    };
  };
  const auto still = [](std::chrono::milliseconds) -> std::optional<std::uint64_t> { return 4242; };
  const QuietRun runs[] = {
      {"quiet, writing to the port for 60 s", 0, writing(60000ms), 60000ms, 0ms},
      {"quiet, writing for 10 s, then stuck", 0, writing(10000ms), 60000ms, 40000ms},
      // Blocked in a read, or spinning on a read that fails: neither moves a byte.
      {"blocked in a read from the start", 0, still, 60000ms, 30000ms},
      {"the system tells nothing", 0, {}, 60000ms, 30000ms},
      // The user watches the log's console and can close it: no watchdog at all.
      {"with log, silent for 60 s", 1, still, 60000ms, 0ms},
      {"with log, the system tells nothing", 1, {}, 60000ms, 0ms},
  };
  for (const QuietRun& run : runs) {
    SCOPED_TRACE(run.what);
    logMode_ = run.logMode;
    // The launch comes 100 ms after the request, so the byte lambda measures time from the real
    // launch.
    const std::chrono::milliseconds launchAt = clock_.Now() + 100ms;
    // Cleared each case, so one case's counter never reaches the next.
    launcher_.bytesMoved = {};
    if (run.bytes) {
      // Captures the case by value, so the lambda outlives the loop iteration's reference.
      launcher_.bytesMoved = [this, run, launchAt] { return run.bytes(clock_.Now() - launchAt); };
    }
    sequencer_.RequestFlash();
    AdvanceTo(launchAt);
    ASSERT_NE(launcher_.currentRun(), 0u);
    const int endedBefore = launcher_.endedRuns();
    if (run.endedAfter != 0ms) {
      AdvanceTo(launchAt + run.endedAfter - 1ms);
      EXPECT_EQ(status_.Current(), kFlashing);
      AdvanceTo(launchAt + run.endedAfter);
      EXPECT_EQ(launcher_.endedRuns(), endedBefore + 1) << "ended by the watchdog";
      EXPECT_EQ(status_.lastHint(), "Failed: avrdude stopped responding");
    } else {
      AdvanceTo(launchAt + run.exitsAfter - 1ms);
      EXPECT_EQ(status_.Current(), kFlashing);
      EXPECT_EQ(launcher_.endedRuns(), endedBefore) << "not ended";
      Exit(launchAt + run.exitsAfter, 0);
      EXPECT_EQ(status_.Current(), kDone);
    }
    // Five more seconds let the done or failure timers run before the hold is checked.
    AdvanceTo(clock_.Now() + 5000ms);
    EXPECT_FALSE(sequencer_.holdingFlows()) << "the flows go on once the run has ended";
  }
}

// A clean exit alone is not done. An option avrdude rejects, shown by its usage text, fails and
// names the option; an empty or all-blank template fails before any launch. A fuse read without -U
// that exits cleanly is done.
TEST_F(FlashSequencerTest, DoneOnlyWhenAvrdudeDidItsWork) {
  struct Case {
    const char* what;
    int logMode;
    std::string paramTemplate;
    std::string output;
    int status;
    std::string hint;
  };
  const std::string usage =
      "Usage: avrdude [options]\nOptions:\n  -p <partno>                Specify AVR device\n\n"
      "avrdude version 7.1, URL: <https://github.com/avrdudes/avrdude>\n";
  const std::string rejected = "Failed: avrdude did not accept the template's options";
  const Case cases[] = {
      {"an option avrdude does not know, clicked", 0, "-c arduino --bogus-option -P %1",
       "avrdude: invalid option -- '-'\n" + usage, 0, rejected + " (--bogus-option)"},
      {"the same with log", 1, "-c arduino --bogus-option -P %1",
       "avrdude: invalid option -- '-'\n" + usage, 0, rejected + " (--bogus-option)"},
      {"--port in a template", 0, "-c arduino --port %1 -U flash:w:%2:i",
       "avrdude: invalid option -- '-'\n" + usage, 0, rejected + " (--port)"},
      {"only the port, none selected", 0, "%1", usage, 0, rejected},
      {"an empty template", 0, "", "", 0, "Failed: this board type has no avrdude parameters"},
      {"blanks alone, with log", 1, "  \t ", "", 0,
       "Failed: this board type has no avrdude parameters"},
      // The user may only want to read the fuses: avrdude's end decides.
      {"no -U, read the fuses", 0, "-c arduino -P %1 -p m328p -v",
       "avrdude: Device signature = 0x1e950f\navrdude done.  Thank you.\n", 0, "Done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logMode_ = c.logMode;
    template_ = c.paramTemplate;
    // No port is selected, so %1 expands to nothing and no port is checked.
    port_ = "";
    const std::size_t launchesBefore = Launches().size();
    At(clock_.Now() + 10000ms, kClick);
    AdvanceTo(clock_.Now() + 100ms);
    // Template failures are recognized by their hint's prefix; these cases launch nothing and end
    // the run they replace.
    if (c.hint.rfind("Failed: this board type", 0) == 0) {
      EXPECT_EQ(Launches().size(), launchesBefore) << "avrdude is not started";
      EXPECT_EQ(launcher_.currentRun(), 0u) << "the run it replaces is ended";
      EXPECT_EQ(status_.lastHint(), c.hint);
      continue;
    }
    ASSERT_EQ(Launches().size(), launchesBefore + 1);
    Output(clock_.Now() + 200ms, c.output);
    Exit(clock_.Now() + 100ms, c.status);
    EXPECT_EQ(status_.lastHint(), c.hint);
  }
}

// avrdude reports the port as busy. With no visible holder, the hint blames another user's
// program. When a holder appears between the pre-launch look and avrdude's open, it is named, so
// the holder is looked up again at the failure.
TEST_F(FlashSequencerTest, APortAvrdudeFoundBusyNamesItsHolderOrAnotherUsersProgram) {
  const std::string busy =
      "avrdude OS error: cannot open port /dev/ttyUSB0: Device or resource busy\n"
      "avrdude error: unable to open programmer arduino on port /dev/ttyUSB0\n";
  At(0ms, kClick);
  Output(300ms, busy);
  Exit(400ms, 1);
  EXPECT_EQ(
      status_.lastHint(),
      "Failed: the port is busy - another user's program holds it (for example ModemManager)");
  // Taken by a program we can see between our look before the launch and avrdude's open.
  At(1000ms, kClick);
  // Set after the click, so the check before the launch found the port free.
  holders_[port_] = "screen (pid 4242)";
  Output(1300ms, busy);
  Exit(1400ms, 1);
  EXPECT_EQ(status_.lastHint(), "Failed: port busy - held by screen (pid 4242)");
}

// Each bar mark is 2%: 5 marks give 10%, 21 marks give 42%, and 50 give 100%. The "Reading" bar
// restarts the count for verifying, where 10 marks give 20%. Each step is recorded once: 0, 10,
// 42, 100, 20.
TEST_F(FlashSequencerTest, ProgressIsShownFromAvrdudesBars) {
  At(0ms, kClick);
  Output(200ms, "avrdude: writing 4000 bytes flash ...\n\nWriting | ");
  EXPECT_THAT(status_.progress(), ElementsAre(0));
  EXPECT_EQ(status_.lastHint(), "Flashing ... 0% writing");
  Output(300ms, "#####");
  Output(400ms, "################");
  EXPECT_EQ(status_.lastHint(), "Flashing ... 42% writing");
  Output(500ms, std::string(29, '#') + " | 100% 0.50s\n\navrdude: 4000 bytes of flash written\n");
  Output(600ms, "\nReading | ##########");
  EXPECT_EQ(status_.lastHint(), "Flashing ... 20% verifying");
  EXPECT_THAT(status_.progress(), ElementsAre(0, 10, 42, 100, 20));
  EXPECT_EQ(status_.Current(), kFlashing);
  Exit(700ms, 0);
  EXPECT_EQ(status_.Current(), kDone);
  EXPECT_EQ(status_.lastHint(), "Done");
}

// Every step of the flash and of a rewrite, reached through the events that lead there: each
// path gives the state after each event, as StateName writes it.
enum class Event { kClick, kHexChanged, kExit, kBootloaderArrives, kTime };
// One event of a path with the state expected after it; StateName joins the watch phase and the
// flash step with " / ".
struct PathStep {
  std::chrono::milliseconds at;
  Event event;
  std::string arg;  // kExit: the status; kBootloaderArrives: its port
  std::string state;
};
// One scripted path; holder is for the fixture's port /dev/ttyUSB0, and touchProblem is what the
// board reset returns.
struct Path {
  const char* name;
  bool touch;
  int autoMode;
  std::string holder;  // of /dev/ttyUSB0; "" for none
  std::string touchProblem;
  std::vector<PathStep> steps;
};
// Prints just the path's name when a parameter is shown in a failure.
void PrintTo(const Path& path, std::ostream* out) {
  *out << path.name;
}

// The state after a bootloader that did not appear within 10 s of the touch; shared by the paths
// that reach it.
const std::string kBootloaderLate =
    "Quiet / Ended failed: the board did not start its bootloader - press its reset button and "
    "try again";
// In the hung path the launch is at 100 ms, so the 30 s watchdog ends it at 30100. A late
// bootloader at 10200 leaves the failure as it is. A second click at 500 restarts the 10 s wait
// from 600, ending it at 10600. In the native-USB rewrite path the phase stays WaitingForQuiet
// until 5000, 2000 ms after the change.
const Path kPaths[] = {
    {"a click, flashed and done",
     false,
     0,
     "",
     "",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {100ms, Event::kTime, "", "Quiet / Running on '/dev/ttyUSB0'"},
      {900ms, Event::kExit, "0", "Quiet / Ended done"},
      {5000ms, Event::kHexChanged, "", "WaitingForQuiet / Idle"},
      {7000ms, Event::kTime, "", "Quiet / Idle"}}},
    {"a rewrite in auto mode, flashed, then failed",
     false,
     1,
     "",
     "",
     {{0ms, Event::kHexChanged, "", "WaitingForQuiet / Idle"},
      {2000ms, Event::kTime, "", "Quiet / LaunchPending"},
      {2100ms, Event::kTime, "", "Quiet / Running on '/dev/ttyUSB0'"},
      {2500ms, Event::kHexChanged, "", "WaitingForQuiet / Running on '/dev/ttyUSB0'"},
      {4500ms, Event::kTime, "", "Quiet / LaunchPending"},
      {4600ms, Event::kTime, "", "Quiet / Running on '/dev/ttyUSB0'"},
      {5000ms, Event::kExit, "1", "Quiet / Ended failed: avrdude ended with status 1"}}},
    {"a hung avrdude",
     false,
     0,
     "",
     "",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {30099ms, Event::kTime, "", "Quiet / Running on '/dev/ttyUSB0'"},
      {30100ms, Event::kTime, "", "Quiet / Ended failed: avrdude stopped responding"}}},
    {"a port another program holds",
     false,
     0,
     "screen (pid 7)",
     "",
     {{0ms, Event::kClick, "", "Quiet / Ended failed: port busy - held by screen (pid 7)"},
      {1000ms, Event::kTime, "", "Quiet / Ended failed: port busy - held by screen (pid 7)"}}},
    {"a native-USB board, reset into its bootloader",
     true,
     0,
     "",
     "",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {100ms, Event::kTime, "", "Quiet / WaitingForBootloader"},
      {900ms, Event::kBootloaderArrives, "/dev/ttyACM1", "Quiet / Running on '/dev/ttyACM1'"},
      {3000ms, Event::kHexChanged, "", "WaitingForQuiet / Running on '/dev/ttyACM1'"},
      {4000ms, Event::kExit, "0", "WaitingForQuiet / Ended done"},
      {5000ms, Event::kTime, "", "Quiet / Ended done"}}},
    {"a native-USB board whose bootloader never shows",
     true,
     0,
     "",
     "",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {10099ms, Event::kTime, "", "Quiet / WaitingForBootloader"},
      {10100ms, Event::kTime, "", kBootloaderLate},
      {10200ms, Event::kBootloaderArrives, "/dev/ttyACM1", kBootloaderLate}}},
    {"a native-USB board whose port cannot be touched",
     true,
     0,
     "",
     "port not found - is the board plugged in?",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {100ms, Event::kTime, "",
       "Quiet / Ended failed: port not found - is the board plugged in?"}}},
    {"a click while the bootloader is awaited starts anew",
     true,
     0,
     "",
     "",
     {{0ms, Event::kClick, "", "Quiet / LaunchPending"},
      {100ms, Event::kTime, "", "Quiet / WaitingForBootloader"},
      {500ms, Event::kClick, "", "Quiet / LaunchPending"},
      {600ms, Event::kTime, "", "Quiet / WaitingForBootloader"},
      {10599ms, Event::kTime, "", "Quiet / WaitingForBootloader"},
      {10600ms, Event::kTime, "", kBootloaderLate}}},
    {"a native-USB board with a port another program holds is not touched",
     true,
     0,
     "screen (pid 7)",
     "",
     {{0ms, Event::kClick, "", "Quiet / Ended failed: port busy - held by screen (pid 7)"},
      {1000ms, Event::kTime, "", "Quiet / Ended failed: port busy - held by screen (pid 7)"}}},
};

// Runs EachEventLeadsToItsState once for every path in kPaths.
class FlashPathTest : public FlashSequencerTest, public ::testing::WithParamInterface<Path> {};

// Sets up the path's inputs, then applies each event at its moment and compares the sequencer's
// state name after it.
TEST_P(FlashPathTest, EachEventLeadsToItsState) {
  const Path& path = GetParam();
  touch_ = path.touch;
  autoMode_ = path.autoMode;
  reset_.problem = path.touchProblem;
  if (!path.holder.empty()) {
    holders_[port_] = path.holder;
  }
  // Every path starts from the same state, before any event.
  EXPECT_EQ(StateName(sequencer_.state()), "Quiet / Idle");
  for (const PathStep& step : path.steps) {
    SCOPED_TRACE("at " + std::to_string(step.at.count()) + " ms");
    AdvanceTo(step.at);
    switch (step.event) {
      case Event::kClick:
        sequencer_.RequestFlash();
        break;
      case Event::kHexChanged:
        sequencer_.OnHexChanged();
        break;
      case Event::kExit:
        // The status travels as text in the table and is turned back into a number here.
        Exit(step.at, std::stoi(step.arg));
        break;
      case Event::kBootloaderArrives:
        // A false return, with nobody waiting, is ignored: the path's expected state then shows
        // the arrival changed nothing.
        reset_.Arrive(step.arg);
        break;
      case Event::kTime:
        break;
    }
    EXPECT_EQ(StateName(sequencer_.state()), step.state);
    // What the picture shows follows the state: a flash's end is shown as it is.
    if (const auto* ended = std::get_if<flash_step::Ended>(&sequencer_.state().flash);
        ended != nullptr && !ended->outcome.done) {
      EXPECT_EQ(status_.lastHint(), "Failed: " + ended->outcome.reason);
    }
  }
  // The board's own port is touched, once per launch, in its own step; the bootloader's port is
  // the one avrdude is given.
  const std::size_t launchesAfterDelay =
      std::count_if(path.steps.begin(), path.steps.end(),
                    [](const PathStep& step) { return step.event == Event::kBootloaderArrives; });
  // When another program holds the port, the board is never touched at all.
  if (path.touch && path.holder.empty()) {
    for (const std::string& touch : reset_.touches) {
      EXPECT_EQ(touch, "/dev/ttyUSB0 in Quiet / Resetting");
    }
    EXPECT_FALSE(reset_.touches.empty());
    EXPECT_LE(Launches().size(), launchesAfterDelay);
  } else {
    EXPECT_THAT(reset_.touches, IsEmpty());
  }
}

// gtest parameter names may only hold letters, digits and underscores, so this keeps the letters
// and digits of each path's name.
INSTANTIATE_TEST_SUITE_P(Paths, FlashPathTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) {
                               name += c;
                             }
                           }
                           return name;
                         });

// Listeners hear the flash start, the bootloader's port while avrdude runs, an empty port at the
// end, then done. No "changes" event is heard, since nothing was rewritten, and the picture shows
// flashing once from the click through the wait.
TEST_F(FlashSequencerTest, ANativeUsbBoardIsFlashedOnItsBootloadersPortAndHeardOfThroughout) {
  struct Heard : FlashListener {
    void OnChangesDetected() override { events.push_back("changes"); }
    void OnFlashStarted() override { events.push_back("started"); }
    void OnPortInUse(const std::string& port) override { events.push_back("port '" + port + "'"); }
    void OnFlashEnded(const FlashOutcome& outcome) override {
      events.push_back(outcome.done ? "done" : "failed: " + outcome.reason);
    }
    std::vector<std::string> events;
  } heard;
  sequencer_.AddListener(heard);
  touch_ = true;
  port_ = "/dev/ttyACM0";
  At(0ms, kClick);
  // The arguments are computed from the board's own port at the request; the bootloader's port
  // only replaces it at the launch.
  EXPECT_EQ(sequencer_.flashArgs(), ArgsFor("build/blink.hex")) << "as the request reads";
  AdvanceTo(100ms);
  EXPECT_THAT(reset_.touches, ElementsAre("/dev/ttyACM0 in Quiet / Resetting"));
  EXPECT_THAT(Launches(), IsEmpty());
  EXPECT_EQ(status_.Current(), kFlashing) << "throughout the wait";
  AdvanceTo(1200ms);
  ASSERT_TRUE(reset_.Arrive("/dev/ttyACM1"));
  const std::vector<std::string> onBootloader = {
      "-c", "arduino", "-P", "/dev/ttyACM1", "-U", "flash:w:build/blink.hex:i"};
  EXPECT_THAT(Launches(), ElementsAre(Launch{Kind::kWithoutLog, onBootloader, 1200ms}));
  EXPECT_EQ(sequencer_.portInUse(), "/dev/ttyACM1");
  EXPECT_EQ(reset_.stops, 1) << "the wait ends with the bootloader's arrival";
  // The wait was stopped when the first port arrived, so a second port finds nobody waiting.
  EXPECT_FALSE(reset_.Arrive("/dev/ttyACM2")) << "a second port is not awaited";
  Exit(3000ms, 0);
  AdvanceTo(10000ms);
  EXPECT_THAT(heard.events, ElementsAre("started", "port '/dev/ttyACM1'", "port ''", "done"));
  EXPECT_THAT(Timeline(),
              ElementsAre(Step{0ms, kFlashing}, Step{3000ms, kDone}, Step{5000ms, kNoChanges}));

  // With the log: the same steps, and the flows held only while avrdude runs.
  logMode_ = 1;
  At(20000ms, kClick);
  AdvanceTo(20100ms);
  EXPECT_THAT(holds_, IsEmpty()) << "nothing is held while the bootloader is awaited";
  ASSERT_TRUE(reset_.Arrive("/dev/ttyACM1"));
  EXPECT_THAT(holds_, ElementsAre("hold"));
  EXPECT_EQ(Launches().back().kind, Kind::kWithLog);
  Exit(25000ms, 0);
  EXPECT_THAT(holds_, ElementsAre("hold", "release after state 3"));
}

// A board needing the touch, with no reset given, fails before any launch with its own reason;
// this sequencer shares the fixture's launcher and display.
TEST_F(FlashSequencerTest, ABoardNeedingAResetFailsWhereNoResetIsAvailable) {
  FlashSequencer withoutReset{clock_, clock_, launcher_, inputs_, &users_, nullptr};
  withoutReset.AddListener(display_);
  touch_ = true;
  withoutReset.RequestFlash();
  AdvanceTo(100ms);
  EXPECT_THAT(Launches(), IsEmpty());
  EXPECT_EQ(status_.lastHint(), "Failed: this system cannot reset the board into its bootloader");
}

// A HEX file written in two halves: the check itself reads the real file, the time is virtual.
class HalfWrittenHexTest : public FlashSequencerTest {
 protected:
  // Builds 40 equal 16-byte data records and an end record; the assert proves the whole text is
  // complete before any test writes a part of it.
  void SetUp() override {
    hexFile_ = dir_.File("blink.hex");
    hexPath_ = hexFile_;
    autoMode_ = 1;
    // Each data line is 9 + 32 + 2 + 1 = 44 characters, so the 40 lines are 1760 and the end
    // record brings the total to 1772.
    for (int i = 0; i < 40; ++i) {
      whole_ += ":10000000" + std::string(32, 'A') + Checksum() + "\n";
    }
    whole_ += ":00000001FF\n";
    ASSERT_EQ(CheckIntelHexText(whole_).result, HexFileCheck::Result::kComplete);
  }
  // All 40 data lines are equal: the checksum of one.
  static std::string Checksum() {
    // The sum of the record's bytes is the count 0x10 plus sixteen 0xAA bytes (address and type
    // are zero): 16 + 2720 = 2736. 2736 % 256 = 176, so the checksum is 256 - 176 = 80, written
    // 50. The outer % 256 turns a sum of 0 into 00.
    int sum = 0x10 + 16 * 0xAA;
    char digits[3];
    // Three chars hold two hex digits and the terminating NUL.
    std::snprintf(digits, sizeof digits, "%02X", (256 - sum % 256) % 256);
    return digits;
  }
  void WriteHalf(std::chrono::milliseconds at, bool first) {
    AdvanceTo(at);
    const std::size_t half = whole_.size() / 2 + 7;  // in the middle of a line
    ASSERT_TRUE(first ? testing::WriteBytes(hexFile_, whole_.substr(0, half))
                      : testing::WriteBytes(hexFile_, whole_));
    // Each write is followed by a notification, as a file watcher would send.
    sequencer_.OnHexChanged();
  }

  testing::TempDir dir_;
  std::string whole_;
};

// The second half lands at 1500 ms, before the check at 2000, so the one launch at 2100 uses the
// whole file.
TEST_F(HalfWrittenHexTest, HalvesWrittenWithinTheDelayAreFlashedOnceWhole) {
  WriteHalf(0ms, true);
  WriteHalf(1500ms, false);
  AdvanceTo(20000ms);
  EXPECT_THAT(Launches(), ElementsAre(Launch{Kind::kWithoutLog, ArgsFor(hexFile_), 2100ms}));
}

// Still cut at 2000 ms, the file is not flashed and stays detected. The rest at 3000 starts a new
// delay: flashing at 5000, launch at 5100.
TEST_F(HalfWrittenHexTest, AFileStillCutWhenTheDelayEndsIsFlashedOnceItsRestIsWritten) {
  WriteHalf(0ms, true);
  AdvanceTo(2500ms);
  EXPECT_THAT(Launches(), IsEmpty()) << "not flashed half-written";
  EXPECT_EQ(status_.Current(), kDetected);
  WriteHalf(3000ms, false);
  AdvanceTo(20000ms);
  EXPECT_THAT(Launches(), ElementsAre(Launch{Kind::kWithoutLog, ArgsFor(hexFile_), 5100ms}));
  EXPECT_THAT(Timeline(),
              ElementsAre(Step{0ms, kDetected}, Step{3000ms, kDetected}, Step{5000ms, kFlashing}));
}

// With no further write, the cut file fails 10 s after its last write, at 10000 ms, naming the
// line. A click still launches, since a click is not held back by the check.
TEST_F(HalfWrittenHexTest, AFileThatStaysCutFailsTenSecondsAfterItsLastWrite) {
  WriteHalf(0ms, true);
  AdvanceTo(9999ms);
  EXPECT_EQ(status_.Current(), kDetected);
  AdvanceTo(10000ms);
  ASSERT_EQ(status_.Current(), kFailed);
  EXPECT_EQ(status_.shown().back().hint,
            "Failed: HEX file incomplete (line 21: not a whole record)");
  EXPECT_THAT(Launches(), IsEmpty());
  // A click flashes whatever is there, as ever.
  At(12000ms, kClick);
  AdvanceTo(12100ms);
  EXPECT_EQ(Launches().size(), 1u);
}

// Each case is checked twice: the structured result (result, line, problem) and the hint text the
// user reads from it.
TEST(HexFileCheckTest, AcceptsWhatAvrdudeFlashesWholeAndRefusesTheRestWithItsReason) {
  using Result = HexFileCheck::Result;
  using Problem = HexFileCheck::Problem;
  struct Case {
    const char* what;
    std::string text;
    HexFileCheck expected;
    const char* hint;  // the reason the user reads; "" for a file that is flashed
  };
  const std::string data = ":10010000214601360121470136007EFE09D2190140\n";
  const std::string end = ":00000001FF\n";
  const HexFileCheck whole{Result::kComplete, 0, Problem::kNone};
  // Every kind of line end and trailing text that avrdude 7.1 was seen to flash whole and verify.
  const Case cases[] = {
      {"whole", data + data + end, whole, ""},
      {"CRLF and a blank line at the end", ":0100000000FF\r\n" + end + "\r\n", whole, ""},
      {"lower-case digits", ":10010000214601360121470136007efe09d2190140\n" + end, whole, ""},
      {"blanks and tabs after the records",
       ":10010000214601360121470136007EFE09D2190140  \t\n:00000001FF \r\n", whole, ""},
      {"a DOS end of file after the last line", data + end + "\x1a", whole, ""},
      {"a DOS end of file right after the end record", data + ":00000001FF\x1a", whole, ""},
      {"no line end after the end record", data + ":00000001FF", whole, ""},
      {"cut in a line",
       data + data.substr(0, 20),
       {Result::kIncomplete, 2, Problem::kNotARecord},
       "HEX file incomplete (line 2: not a whole record)"},
      {"cut after a line",
       data + data,
       {Result::kIncomplete, 3, Problem::kNoEndRecord},
       "HEX file incomplete (line 3: no end record)"},
      {"a wrong checksum",
       data + ":10010000214601360121470136007EFE09D2190141\n" + end,
       {Result::kIncomplete, 2, Problem::kBadChecksum},
       "HEX file damaged (line 2: wrong checksum)"},
      {"a byte count that does not fit",
       ":0201000021\n" + end,
       {Result::kIncomplete, 1, Problem::kNotARecord},
       "HEX file incomplete (line 1: not a whole record)"},
      // avrdude reads the first record alone, flashes 16 bytes and reports success.
      {"CR-only line ends",
       ":10010000214601360121470136007EFE09D2190140\r:00000001FF\r",
       {Result::kIncomplete, 1, Problem::kCrLineEnds},
       "HEX file unusable (line 1: lines end in CR alone - avrdude would read only the first "
       "record)"},
      // cat app.hex boot.hex: avrdude stops at the first end record.
      {"two files joined",
       data + end + data + end,
       {Result::kIncomplete, 3, Problem::kAfterEndRecord},
       "HEX file unusable (line 3: records after the end record - avrdude would flash only the "
       "part before it)"},
      {"a Ctrl-Z before the end record",
       data + "\x1a" + end,
       {Result::kIncomplete, 2, Problem::kNotARecord},
       "HEX file incomplete (line 2: not a whole record)"},
      {"truncated, not yet written",
       "",
       {Result::kIncomplete, 1, Problem::kEmpty},
       "HEX file empty"},
      {"binary", std::string("\x0c\x94\x34\x00", 4), {}, ""},
      {"ELF",
       "\x7f"
       "ELF\x01\x01",
       {},
       ""},
  };
  // SCOPED_TRACE names the case in any failure from the two checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HexFileCheck check = CheckIntelHexText(c.text);
    EXPECT_EQ(check, c.expected);
    EXPECT_EQ(HexFileProblemText(check), c.hint);
  }
  testing::TempDir dir;
  // A missing file and a directory both give kNotChecked rather than a failure, so the check reads
  // only real files.
  EXPECT_EQ(CheckIntelHexFile(dir.File("missing.hex")).result, Result::kNotChecked);
  EXPECT_EQ(CheckIntelHexFile(dir.path().string()).result, Result::kNotChecked) << "a folder";
  ASSERT_TRUE(testing::WriteBytes(dir.File("a.hex"), data + end));
  EXPECT_EQ(CheckIntelHexFile(dir.File("a.hex")).result, Result::kComplete);
}

}  // namespace
}  // namespace quillbrook
