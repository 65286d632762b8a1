// mode_buttons_flow_tests.cpp: each mode button clicked through the program: the setting it writes
// into the settings file and the buttons shown afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/flows/program_rig.h"

namespace quillbrook {
namespace {

using testing::ButtonName;
using testing::ProgramRig;

std::string SettingsWith(int autoMode, int logMode) {
  return "[init]\nauto=" + std::to_string(autoMode) + "\nconsol=" + std::to_string(logMode) +
         "\ntype=Uno\n[Uno]\nport=/dev/ttyACM0\n";
}

TEST(ModeButtonsFlow, EachButtonWritesItsOwnSwitchAndShowsItsPartner) {
  const struct {
    ModeButton clicked;
    int autoBefore, logBefore;  // stored and held before: the clicked button is the one shown
    int autoAfter, logAfter;    // stored and held after, the other switch untouched
    std::map<ModeButton, bool> shownAfter;
  } cases[] = {
      {ModeButton::kAutoFlash,
       1,
       1,
       0,
       1,
       {{ModeButton::kAutoFlash, false},
        {ModeButton::kManualFlash, true},
        {ModeButton::kLogShown, true},
        {ModeButton::kNoLog, false}}},
      {ModeButton::kManualFlash,
       0,
       0,
       1,
       0,
       {{ModeButton::kAutoFlash, true},
        {ModeButton::kManualFlash, false},
        {ModeButton::kLogShown, false},
        {ModeButton::kNoLog, true}}},
      {ModeButton::kLogShown,
       0,
       1,
       0,
       0,
       {{ModeButton::kAutoFlash, false},
        {ModeButton::kManualFlash, true},
        {ModeButton::kLogShown, false},
        {ModeButton::kNoLog, true}}},
      {ModeButton::kNoLog,
       1,
       0,
       1,
       1,
       {{ModeButton::kAutoFlash, true},
        {ModeButton::kManualFlash, false},
        {ModeButton::kLogShown, true},
        {ModeButton::kNoLog, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ButtonName(c.clicked));
    ProgramRig rig(ProgramRig::Watchers::kFake);
    ASSERT_TRUE(rig.WriteSettings(SettingsWith(c.autoBefore, c.logBefore)));
    Program& program = rig.Start();
    ASSERT_TRUE(rig.modeButtons.IsVisible(c.clicked));

    EXPECT_TRUE(program.OnModeButtonClicked(c.clicked));

    // Only the clicked switch's key changed, in place; the rest of the file is as it was.
    EXPECT_EQ(rig.SettingsBytes(), SettingsWith(c.autoAfter, c.logAfter));
    EXPECT_EQ(program.modes().autoMode(), c.autoAfter);
    EXPECT_EQ(program.modes().logMode(), c.logAfter);
    for (const auto& [button, shown] : c.shownAfter) {
      EXPECT_EQ(rig.modeButtons.IsVisible(button), shown) << ButtonName(button);
    }
  }
}

}  // namespace
}  // namespace quillbrook
