// flash_flow_tests.cpp: whole flashes through the program, from a real HEX write to "No changes".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/flows/program_rig.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeAvrdudeLauncher;
using ::testing::IsEmpty;
using testing::ProgramRig;
using Kind = FakeAvrdudeLauncher::Kind;
using Launch = FakeAvrdudeLauncher::Launch;

class FlashFlowTest : public ::testing::Test {
 protected:
  // A board type whose template takes the port and the HEX path, with the two modes given.
  void StartWith(int autoMode, int logMode) {
    ASSERT_TRUE(rig_.WriteSettings(
        "[init]\ntype=Uno\nauto=" + std::to_string(autoMode) +
        "\nconsol=" + std::to_string(logMode) +
        "\n[Uno]\navrdude_param=-c arduino -p m328p -P %1 -b 115200 -U \"flash:w:%2:i\"\n"
        "port=/dev/ttyUSB1\nhex_file_path=" +
        hexFile_ + "\n"));
    rig_.Start();
  }
  std::vector<std::string> ExpectedArgs() const {
    return {"-c",           "arduino", "-p",     "m328p", "-P",
            "/dev/ttyUSB1", "-b",      "115200", "-U",    "flash:w:" + hexFile_ + ":i"};
  }
  FlashState Shows() const { return rig_.status.Current(); }

  ProgramRig rig_{ProgramRig::Watchers::kReal};
  std::string hexFile_ = rig_.HexFile("blink.hex");
};

TEST_F(FlashFlowTest, ARewriteIsFlashedInAutoModeWithoutLogAndTheIndicatorFollows) {
  StartWith(1, 0);
  ASSERT_TRUE(testing::WriteBytes(hexFile_, ":00000001FF\n"));
  ASSERT_TRUE(rig_.RunUntil([&] { return Shows() == FlashState::kChangesDetected; }));
  // One write may bring several notifications; all of them are in before the clock moves on.
  ASSERT_TRUE(rig_.Settle(rig_.hexDirectory()));

  rig_.AdvanceTo(1999ms);
  EXPECT_EQ(Shows(), FlashState::kChangesDetected);
  rig_.AdvanceTo(2000ms);
  EXPECT_EQ(Shows(), FlashState::kFlashing);
  rig_.AdvanceTo(2099ms);
  EXPECT_THAT(rig_.launcher->launches(), IsEmpty());
  rig_.AdvanceTo(2100ms);
  EXPECT_THAT(rig_.launcher->launches(),
              ElementsAre(Launch{Kind::kWithoutLog, ExpectedArgs(), 2100ms}));

  // avrdude's error output and its end arrive on the reader thread and are handed to the main
  // thread.
  rig_.AdvanceTo(2500ms);
  rig_.launcher->EmitErrorOutputFromReaderThread("avrdude: AVR device initialized\n");
  EXPECT_GE(rig_.main.RunPending(), 1u);
  rig_.AdvanceTo(4500ms);
  EXPECT_EQ(Shows(), FlashState::kFlashing);
  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  EXPECT_EQ(Shows(), FlashState::kFlashing) << "only once the main thread takes it";
  EXPECT_GE(rig_.main.RunPending(), 1u);
  EXPECT_EQ(Shows(), FlashState::kDone);
  rig_.AdvanceTo(6499ms);
  EXPECT_EQ(Shows(), FlashState::kDone);
  rig_.AdvanceTo(6500ms);
  EXPECT_EQ(Shows(), FlashState::kNoChanges);
  EXPECT_EQ(rig_.status.shown().back().hint, "No changes");
  EXPECT_EQ(rig_.launcher->launches().size(), 1u);
}

TEST_F(FlashFlowTest, WhileARunWithLogGoesOnEverythingElseWaitsAndFollowsItsEndInOrder) {
  StartWith(0, 1);
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);
  ASSERT_THAT(rig_.launcher->launches(),
              ElementsAre(Launch{Kind::kWithLog, ExpectedArgs(), 100ms}));

  // While avrdude runs in its terminal: a rewrite, a switch to auto mode, a click on the picture.
  ASSERT_TRUE(testing::WriteBytes(hexFile_, ":00000001FF\n"));
  ASSERT_TRUE(rig_.Settle(rig_.hexDirectory()));
  EXPECT_TRUE(rig_.program().OnModeButtonClicked(ModeButton::kManualFlash));
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(5000ms);
  EXPECT_EQ(Shows(), FlashState::kFlashing) << "none of them has run";
  EXPECT_EQ(rig_.program().modes().autoMode(), 0);
  EXPECT_EQ(rig_.launcher->launches().size(), 1u);
  // The run's own output is not held back. (A late record of the settling marker may come with it;
  // the gate keeps that back.)
  rig_.launcher->EmitErrorOutputFromReaderThread("Writing | ##########");
  EXPECT_GE(rig_.main.RunPending(), 1u);
  EXPECT_EQ(rig_.status.lastHint(), "Flashing ... 20% writing");

  const std::size_t shownBefore = rig_.status.shown().size();
  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  EXPECT_GE(rig_.main.RunPending(), 1u);
  // Its outcome first, then what waited, in the order it came: the rewrite's notifications (one
  // write may bring several), then the click.
  const std::vector<FlashState> states = rig_.status.States();
  const std::vector<FlashState> after(states.begin() + static_cast<long>(shownBefore),
                                      states.end());
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after.front(), FlashState::kDone);
  EXPECT_EQ(after.back(), FlashState::kFlashing);
  for (std::size_t i = 1; i + 1 < after.size(); ++i) {
    EXPECT_EQ(after[i], FlashState::kChangesDetected) << i;
  }
  EXPECT_EQ(rig_.program().modes().autoMode(), 1);
  rig_.AdvanceTo(5100ms);
  EXPECT_EQ(rig_.launcher->launches().size(), 2u);
}

TEST_F(FlashFlowTest, OutputHandedOverAfterTheProgramEndedIsDropped) {
  StartWith(0, 0);
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);
  ASSERT_EQ(rig_.launcher->launches().size(), 1u);
  rig_.launcher->EmitErrorOutputFromReaderThread("avrdude: writing flash\n");
  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(1));
  const std::size_t shownBefore = rig_.status.shown().size();
  rig_.Destroy();
  EXPECT_EQ(rig_.main.RunPending(), 2u);
  rig_.AdvanceTo(10000ms);
  EXPECT_EQ(rig_.status.shown().size(), shownBefore);
}

TEST_F(FlashFlowTest, AFlashOnAPortAnotherProgramHoldsFailsAtOnceNamingIt) {
  StartWith(0, 0);
  ASSERT_EQ(rig_.portBox.Text(), "/dev/ttyUSB1");
  rig_.heldPorts = {{"/dev/ttyUSB1", {2207, "screen"}}};

  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);

  EXPECT_THAT(rig_.launcher->launches(), IsEmpty());
  EXPECT_EQ(Shows(), FlashState::kFailed);
  EXPECT_EQ(rig_.status.lastHint(), "Failed: port busy - held by screen (pid 2207)");
}

TEST_F(FlashFlowTest, ARescanDuringAFlashKeepsThePortOurOwnAvrdudeHolds) {
  StartWith(0, 0);
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);
  ASSERT_EQ(rig_.launcher->launches().size(), 1u);
  rig_.heldPorts = {{"/dev/ttyUSB1", {3100, "avrdude"}}};

  // A device plugged in meanwhile, and the user's own click on the rescan button.
  rig_.presentPorts.insert("/dev/ttyUSB0");
  rig_.portsChanged();
  EXPECT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"));
  rig_.program().OnRescanPortsClicked();
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyUSB1");

  // Once the flash has ended, a holder of the port is another program.
  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  rig_.main.RunPending();
  rig_.program().OnRescanPortsClicked();
  EXPECT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB0"));
  EXPECT_EQ(rig_.portBox.Text(), "");
}

TEST_F(FlashFlowTest, APortPluggedInDuringARunWithLogIsListedAfterTheRunsEnd) {
  StartWith(0, 1);
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);
  ASSERT_EQ(rig_.launcher->launches().size(), 1u);

  rig_.presentPorts.insert("/dev/ttyACM1");
  rig_.portsChanged();
  EXPECT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB1"));

  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  rig_.main.RunPending();
  EXPECT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyUSB1"));
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyUSB1");
}

TEST_F(FlashFlowTest, ANativeUsbBoardIsResetThroughItsOwnPortWhichStaysTheRememberedOne) {
  const std::string settings =
      "[init]\ntype=Leonardo\nauto=0\nconsol=0\n[Leonardo]\n"
      "avrdude_param=-c avr109 -p m32u4 -P %1 -U \"flash:w:%2:i\"\ntouch_1200bps=1\n"
      "port=/dev/ttyACM0\nhex_file_path=" +
      hexFile_ + "\n";
  ASSERT_TRUE(rig_.WriteSettings(settings));
  rig_.Start();
  ASSERT_EQ(rig_.portBox.Text(), "/dev/ttyACM0");

  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(100ms);
  EXPECT_THAT(rig_.touchedPorts, ElementsAre("/dev/ttyACM0"));
  EXPECT_THAT(rig_.launcher->launches(), IsEmpty());
  // The board drops its port, then shows its bootloader under a new name.
  rig_.presentPorts.erase("/dev/ttyACM0");
  rig_.portsChanged();
  rig_.AdvanceTo(600ms);
  rig_.presentPorts.insert("/dev/ttyACM1");
  rig_.portsChanged();
  ASSERT_EQ(rig_.launcher->launches().size(), 1u);
  const std::vector<std::string> expected = {
      "-c", "avr109", "-p", "m32u4", "-P", "/dev/ttyACM1", "-U", "flash:w:" + hexFile_ + ":i"};
  EXPECT_EQ(rig_.launcher->launches()[0].arguments, expected);
  EXPECT_EQ(Shows(), FlashState::kFlashing);

  // avrdude's exit command sends the board back to its sketch, whose port comes back.
  rig_.launcher->EmitRunEndFromReaderThread(RunEnd::Exited(0));
  EXPECT_GE(rig_.main.RunPending(), 1u);
  EXPECT_EQ(Shows(), FlashState::kDone);
  rig_.presentPorts.erase("/dev/ttyACM1");
  rig_.portsChanged();
  rig_.presentPorts.insert("/dev/ttyACM0");
  rig_.portsChanged();
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyACM0");
  ASSERT_TRUE(rig_.Settle(rig_.settingsDirectory()));
  EXPECT_EQ(rig_.SettingsBytes(), settings) << "the bootloader's port is never remembered";

  // A board that never shows its bootloader fails after ten seconds, with what to do.
  rig_.AdvanceTo(10000ms);
  rig_.program().OnStatusPictureClicked();
  rig_.AdvanceTo(20099ms);
  EXPECT_EQ(Shows(), FlashState::kFlashing);
  rig_.AdvanceTo(20100ms);
  EXPECT_EQ(Shows(), FlashState::kFailed);
  EXPECT_EQ(rig_.status.shown().back().hint,
            "Failed: the board did not start its bootloader - press its reset button and try "
            "again");
  EXPECT_EQ(rig_.launcher->launches().size(), 1u);
}

}  // namespace
}  // namespace quillbrook
