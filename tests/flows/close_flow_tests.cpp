// close_flow_tests.cpp: a close request and the window's own reactions during a run with log wait
// for its end, in order with everything else; otherwise they go through at once. On the virtual
// clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/flows/program_rig.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ProgramRig;

// A board type with a template, in manual mode, with the log mode given.
void StartWith(ProgramRig& rig, int logMode) {
  ASSERT_TRUE(rig.WriteSettings("[init]\ntype=Uno\nauto=0\nconsol=" + std::to_string(logMode) +
                                "\n[Uno]\navrdude_param=-p m328p -U flash:w:%2:i\n"
                                "hex_file_path=" +
                                rig.HexFile("blink.hex") + "\n"));
  rig.Start();
  rig.journal.Take();
}

// A close request as the window makes it: the close that waited asks again when its turn comes,
// and the window closes once it is let through.
bool RequestClose(ProgramRig& rig) {
  return rig.program().DeferClose([&rig] {
    rig.journal.Add(rig.program().DeferClose([] {}) ? "close kept again" : "window closed");
  });
}
// The options button's reaction, as the window hands it over: it only notes that it ran.
void ClickOptions(ProgramRig& rig) {
  rig.program().RunInTurn([&rig] { rig.journal.Add("options"); });
}

TEST(CloseFlowTest, ACloseDuringARunWithLogWaitsForItsEndAfterWhatCameBeforeAndEndsTheRest) {
  ProgramRig rig(ProgramRig::Watchers::kFake);
  StartWith(rig, 1);
  rig.program().OnStatusPictureClicked();
  rig.AdvanceTo(100ms);
  ASSERT_EQ(rig.launcher->launches().size(), 1u);
  rig.journal.Take();

  rig.AdvanceTo(500ms);
  ClickOptions(rig);
  EXPECT_TRUE(RequestClose(rig));
  // After the close request: a click on the picture and the options button again.
  rig.program().OnStatusPictureClicked();
  ClickOptions(rig);
  rig.AdvanceTo(3000ms);
  EXPECT_THAT(rig.journal.Take(), IsEmpty()) << "avrdude still runs in its terminal";

  rig.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  EXPECT_GE(rig.main.RunPending(), 1u);
  EXPECT_THAT(rig.journal.Take(), ElementsAre("StatusPicture: 3", "options", "window closed"));
  rig.AdvanceTo(10000ms);
  EXPECT_THAT(rig.journal.Take(), IsEmpty()) << "nothing after the close request runs";
  EXPECT_EQ(rig.launcher->launches().size(), 1u);
}

// The user who wants out at once closes the log's terminal: avrdude ends with it, the run fails
// for that reason, and the close that waited follows.
TEST(CloseFlowTest, ClosingTheTerminalEndsTheRunAndLetsTheWaitingCloseThrough) {
  ProgramRig rig(ProgramRig::Watchers::kFake);
  StartWith(rig, 1);
  rig.program().OnStatusPictureClicked();
  rig.AdvanceTo(100ms);
  ASSERT_EQ(rig.launcher->launches().size(), 1u);
  rig.AdvanceTo(1000ms);
  EXPECT_TRUE(RequestClose(rig));
  rig.journal.Take();
  rig.AdvanceTo(20000ms);
  EXPECT_THAT(rig.journal.Take(), IsEmpty());

  rig.launcher->EmitRunEndFromReaderThread(
      RunEnd::Failed("the log window was closed before avrdude ended"));
  EXPECT_GE(rig.main.RunPending(), 1u);
  EXPECT_THAT(rig.journal.Take(), ElementsAre("StatusPicture: 4", "window closed"));
  EXPECT_EQ(rig.status.lastHint(), "Failed: the log window was closed before avrdude ended");
}

// Only a run with log under way keeps them: a close then waits and returns true, and the options
// button's reaction waits with it; otherwise the close goes through at once (the caller closes;
// a run without log ends with the program) and the options act at once.
TEST(CloseFlowTest, OnlyARunWithLogUnderWayKeepsACloseAndTheWindowsReactions) {
  struct Case {
    const char* what;
    int logMode;
    std::function<void(ProgramRig&)> before;
    bool waits;
  };
  const auto clickAndWait = [](std::chrono::milliseconds until) {
    return [until](ProgramRig& rig) {
      rig.program().OnStatusPictureClicked();
      rig.AdvanceTo(until);
    };
  };
  const Case cases[] = {
      {"nothing runs", 1, [](ProgramRig&) {}, false},
      {"a run without log", 0, clickAndWait(100ms), false},
      {"the launch delay of a run with log", 1, clickAndWait(99ms), false},
      {"a run with log", 1, clickAndWait(100ms), true},
      {"a run with log that has ended", 1,
       [](ProgramRig& rig) {
         rig.program().OnStatusPictureClicked();
         rig.AdvanceTo(100ms);
         rig.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(1));
         rig.main.RunPending();
       },
       false},
      {"a run with log whose terminal could not start", 1,
       [](ProgramRig& rig) {
         rig.launcher->result = LaunchResult::kTerminalNotFound;
         rig.program().OnStatusPictureClicked();
         rig.AdvanceTo(100ms);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRig rig(ProgramRig::Watchers::kFake);
    StartWith(rig, c.logMode);
    c.before(rig);
    rig.journal.Take();
    ClickOptions(rig);
    EXPECT_EQ(RequestClose(rig), c.waits);
    EXPECT_THAT(rig.journal.Take(),
                c.waits ? std::vector<std::string>{} : std::vector<std::string>{"options"});
  }
}

}  // namespace
}  // namespace quillbrook
