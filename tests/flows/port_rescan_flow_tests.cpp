// port_rescan_flow_tests.cpp: which of the program's rescans look through the process table for
// the holders of the ports, and what each lists, through the whole program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "settings/write_waits.h"
#include "tests/flows/program_rig.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::ProgramRig;

// The look costs a walk through every process's descriptors (about a thousand system calls on a
// desktop); a keystroke in the HEX path field sets off a settings reload, so a reload that looked
// would pay it for each character typed. Only the user's rescan, a device plugged in or pulled out
// and a flash about to start look.
TEST(PortRescanFlow, OnlyTheUsersRescanAPlugEventAndAFlashLookForHolders) {
  const struct {
    const char* name;
    std::function<bool(ProgramRig&)> act;  // false when the act did not happen
    int reads;                             // readings of the process table it made
    std::vector<std::string> listed;       // the port list afterwards
    std::string selected;
  } cases[] = {
      {"start-up",
       [](ProgramRig&) { return true; },
       0,
       {"/dev/ttyACM0", "/dev/ttyUSB1"},
       "/dev/ttyUSB1"},
      {"reload after a keystroke in the HEX path field",
       [](ProgramRig& rig) {
         const int loads = rig.TypeListLoads();
         rig.hexPath.UserType(rig.HexFile("blink.hex~"));
         return rig.RunUntil([&] { return rig.TypeListLoads() > loads; }) &&
                rig.SettingsBytes()->find("blink.hex~") != std::string::npos;
       },
       0,
       {"/dev/ttyACM0", "/dev/ttyUSB1"},
       "/dev/ttyUSB1"},
      {"reload after a hand edit",
       [](ProgramRig& rig) {
         const int loads = rig.TypeListLoads();
         if (!rig.WriteSettingsFromAnotherProcess(
                 "[init]\ntype=Uno\n[Uno]\nport=/dev/ttyACM0\n[Nano]\n") ||
             !rig.Settle(rig.settingsDirectory())) {
           return false;
         }
         rig.AdvanceTo(rig.clock.Now() + kSettleTime);
         return rig.RunUntil([&] { return rig.TypeListLoads() > loads; }) &&
                rig.typeBox.Items().size() == 2;
       },
       0,
       {"/dev/ttyACM0", "/dev/ttyUSB1"},
       "/dev/ttyACM0"},
      {"rescan button",
       [](ProgramRig& rig) {
         rig.program().OnRescanPortsClicked();
         return true;
       },
       1,
       {"/dev/ttyACM0"},
       ""},
      {"device plugged in",
       [](ProgramRig& rig) {
         rig.presentPorts.insert("/dev/ttyUSB0");
         rig.portsChanged();
         return true;
       },
       1,
       {"/dev/ttyACM0", "/dev/ttyUSB0"},
       ""},
      {"flash requested",
       [](ProgramRig& rig) {
         rig.program().OnStatusPictureClicked();
         rig.AdvanceTo(100ms);
         return rig.status.lastHint() == "Failed: port busy - held by screen (pid 2207)";
       },
       1,
       {"/dev/ttyACM0", "/dev/ttyUSB1"},
       "/dev/ttyUSB1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRig rig(ProgramRig::Watchers::kReal);
    ASSERT_TRUE(
        rig.WriteSettings("[init]\ntype=Uno\n[Uno]\navrdude_param=-P %1 %2\nport=/dev/"
                          "ttyUSB1\nhex_file_path=" +
                          rig.HexFile("blink.hex") + "\n"));
    rig.heldPorts = {{"/dev/ttyUSB1", {2207, "screen"}}};
    rig.Start();
    ASSERT_NE(rig.portHolders, nullptr);
    ASSERT_EQ(rig.portHolders->reads, 0);
    // Every record of the start-up's own watch set-up is in before the act.
    ASSERT_TRUE(rig.Settle(rig.settingsDirectory()));

    ASSERT_TRUE(c.act(rig));

    EXPECT_EQ(rig.portHolders->reads, c.reads);
    EXPECT_EQ(rig.portBox.Items(), c.listed);
    EXPECT_EQ(rig.portBox.Text(), c.selected);
  }
}

}  // namespace
}  // namespace quillbrook
