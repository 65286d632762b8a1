// start_up_flow_tests.cpp: the start-up sequence with every step real, and that it writes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/flows/program_rig.h"

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using testing::ProgramRig;

TEST(StartUpFlow, FillsTheWindowStepByStepInItsFixedOrder) {
  ProgramRig rig(ProgramRig::Watchers::kFake);
  const std::string hexFile = rig.HexFile("nano.hex");
  ASSERT_TRUE(
      rig.WriteSettings("[init]\ntype=nano\nauto=1\nconsol=0\n[Uno]\nport=/dev/ttyACM0\n"
                        "[Nano]\nport=/dev/ttyUSB1\nhex_file_path=" +
                        hexFile + "\n"));
  rig.Start();
  EXPECT_THAT(
      rig.journal.entries(),
      ElementsAre("TypeBox: clear", "TypeBox: select 1", "PortBox: clear", "PortBox: select 1",
                  "StatusPicture: 0", "HexWatch: start " + rig.hexDirectory(),
                  "HexPathEdit: set without echo \"" + hexFile + "\"", "LogShownButton: hidden",
                  "NoLogButton: visible", "AutoFlashButton: visible", "ManualFlashButton: hidden",
                  "collapse timer started", "overlay applied",
                  "SettingsWatch: start " + rig.settingsDirectory()));
  EXPECT_EQ(rig.typeBox.Text(), "Nano");
  EXPECT_EQ(rig.portBox.Text(), "/dev/ttyUSB1");
  EXPECT_EQ(rig.status.shown().at(0).hint, "No changes");
  EXPECT_EQ(rig.program().modes().autoMode(), 1);
  EXPECT_EQ(rig.program().modes().logMode(), 0);
}

struct StartCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no settings file at all; @ as below
  const char* type;                    // what TypeBox shows afterwards
  const char* port;                    // what PortBox shows afterwards
  const char* hexPath;                 // what HexPathEdit shows afterwards; @ is the HEX directory
};

void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.name;
}

class StartUpWritesNothingTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpWritesNothingTest, LeavesTheSettingsFileByteForByteAsItWas) {
  ProgramRig rig(ProgramRig::Watchers::kReal);
  const StartCase& c = GetParam();
  // The HEX paths of the cases lie in the rig's HEX directory.
  const auto inRig = [&](std::string text) {
    const std::string directory = rig.hexDirectory();
    for (std::size_t at = text.find('@'); at != std::string::npos;
         at = text.find('@', at + directory.size())) {
      text.replace(at, 1, directory);
    }
    return text;
  };
  const std::optional<std::string> content =
      c.content ? std::optional(inRig(*c.content)) : std::nullopt;
  if (content) {
    ASSERT_TRUE(rig.WriteSettings(*content));
  }
  rig.Start();
  // Everything the start-up set off has run, the settings watch's notifications included.
  ASSERT_TRUE(rig.Settle(rig.settingsDirectory()));
  EXPECT_EQ(rig.SettingsBytes(), content);
  EXPECT_EQ(rig.SettingsFileRecords(), 0);
  EXPECT_EQ(rig.TypeListLoads(), 1);
  EXPECT_EQ(rig.typeBox.Text(), c.type);
  EXPECT_EQ(rig.portBox.Text(), c.port);
  EXPECT_EQ(rig.hexPath.Text(), inRig(c.hexPath));
  EXPECT_EQ(rig.hexPath.echoedSets(), 0);
  // Shown once by the start-up itself, with its text: not merely the fake's state before any show.
  ASSERT_EQ(rig.status.shown().size(), 1u);
  EXPECT_EQ(rig.status.shown()[0].state, FlashState::kNoChanges);
  EXPECT_EQ(rig.status.shown()[0].hint, "No changes");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpWritesNothingTest,
    ::testing::Values(
        StartCase{"Everything",
                  "[position]\nLeft=10\n[init]\ntype=Uno\nauto=1\nconsol=1\n"
                  "[Uno]\nport=/dev/ttyUSB1\nhex_file_path=@blink.hex\n",
                  "Uno", "/dev/ttyUSB1", "@blink.hex"},
        StartCase{"RememberedTypeGone", "[init]\ntype=Mega\n[Uno]\nhex_file_path=@blink.hex\n", "",
                  "/dev/ttyACM0", ""},
        StartCase{"RememberedPortGone",
                  "[init]\ntype=uno\n[Uno]\nport=/dev/ttyUSB0\nhex_file_path=@blink.hex\n", "Uno",
                  "", "@blink.hex"},
        StartCase{"NoTypeRemembered", "[Uno]\nport=/dev/ttyUSB1\nhex_file_path=@uno.hex\n[Mega]\n",
                  "Uno", "/dev/ttyUSB1", "@uno.hex"},
        StartCase{"ModesOutOfRange", "[init]\nauto=2\nconsol=7\n", "", "/dev/ttyACM0", ""},
        StartCase{"CrLfAndComments", "; mine\r\n[Uno]\r\nport = /dev/ttyUSB1 \r\n\r\n", "Uno",
                  "/dev/ttyUSB1", ""},
        StartCase{"EmptyFile", "", "", "/dev/ttyACM0", ""},
        StartCase{"NoFile", std::nullopt, "", "/dev/ttyACM0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file as Windows editors save it: the modes, the type and its port are found all the
// same, and the first write keeps the file's encoding.
TEST(StartUpFromWindowsEncodings, ModesTypeAndPortAreFoundAndTheEncodingKept) {
  const std::string text =
      "[init]\nauto=1\nconsol=1\ntype=Nano\n[Uno]\nport=/dev/ttyACM0\n[Nano]\nport=/dev/ttyUSB1\n";
  std::string utf16;
  for (const char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::string mark;
  };
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF"},
      {"UTF-16", std::string("\xFF\xFE") + utf16, "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRig rig{ProgramRig::Watchers::kFake};
    ASSERT_TRUE(rig.WriteSettings(c.bytes));
    rig.Start();
    EXPECT_EQ(rig.program().modes().autoMode(), 1);
    EXPECT_EQ(rig.program().modes().logMode(), 1);
    EXPECT_EQ(rig.typeBox.Text(), "Nano");
    EXPECT_EQ(rig.portBox.Text(), "/dev/ttyUSB1");
    EXPECT_THAT(rig.typeBox.Items(), ::testing::ElementsAre("Uno", "Nano"));
    // A choice written back keeps the mark, and adds no second [init].
    EXPECT_TRUE(rig.program().OnModeButtonClicked(ModeButton::kAutoFlash));
    const std::string after = rig.SettingsBytes().value_or("");
    EXPECT_EQ(after.rfind(c.mark, 0), 0u);
    EXPECT_EQ(rig.program().modes().autoMode(), 0);
  }
}

}  // namespace
}  // namespace quillbrook
