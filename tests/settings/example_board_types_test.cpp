// example_board_types_test.cpp: the examples of a first settings file: comments that become the
// board types they show once uncommented, with programmers and parts this machine's avrdude knows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flash/avrdude_command_line.h"
#include "settings/example_board_types.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

// The names avrdude lists for `-c ?` or `-p ?`: the first word of each "  name = description" line.
std::set<std::string> AvrdudeKnows(const std::string& option) {
  std::set<std::string> names;
  const std::string command = "avrdude " + option + " '?' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> output(::popen(command.c_str(), "r"), ::pclose);
  if (!output) {
    return names;
  }
  char line[512];
  while (std::fgets(line, sizeof line, output.get()) != nullptr) {
    std::istringstream words(line);
    std::string name;
    std::string equals;
    if (words >> name >> equals && equals == "=") {
      names.insert(name);
    }
  }
  return names;
}

// The value that follows `option` among the arguments, as its own word or glued to it; "" when
// the option is missing.
std::string ValueOf(const std::vector<std::string>& arguments, const std::string& option) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == option && i + 1 < arguments.size()) {
      return arguments[i + 1];
    }
    if (arguments[i].size() > option.size() && arguments[i].starts_with(option)) {
      return arguments[i].substr(option.size());
    }
  }
  return {};
}

TEST(ExampleBoardTypes, UncommentedTheyAreTheBoardTypesTheyShow) {
  const std::string text = FirstSettingsFileText();
  std::istringstream lines(text);
  std::string uncommented;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.starts_with(";")) << line;
    // What a user does to an example: takes the semicolon and the blank after it away.
    if (line.starts_with("; [") || line.starts_with("; avrdude_param=") ||
        line.starts_with("; touch_1200bps=")) {
      uncommented += line.substr(2) + "\n";
    }
  }
  testing::TempDir directory;
  const std::string path = directory.File("quillbrook.ini");
  std::ofstream(path) << uncommented;
  const SettingsFile settings(path);

  // Only a board with native USB is reset into its bootloader by a 1200-baud touch.
  const std::set<std::string> nativeUsb = {"Arduino Leonardo or Micro"};
  std::vector<std::string> names;
  for (const ExampleBoardType& example : ExampleBoardTypes()) {
    names.emplace_back(example.name);
    EXPECT_EQ(settings.ReadSettingString(example.name, "avrdude_param"), example.avrdudeParam);
    EXPECT_EQ(settings.ReadSettingString(example.name, "touch_1200bps"),
              nativeUsb.contains(names.back()) ? "1" : "")
        << example.name;
  }
  EXPECT_EQ(settings.ListSections(), names);
  EXPECT_THAT(names, ::testing::IsSupersetOf({"Arduino Uno", "Arduino Nano (old bootloader)",
                                              "Arduino Nano", "Arduino Mega 2560",
                                              "Arduino Leonardo or Micro", "USBasp"}));
}

TEST(ExampleBoardTypes, UseProgrammersAndPartsThisMachinesAvrdudeKnows) {
  const std::set<std::string> programmers = AvrdudeKnows("-c");
  const std::set<std::string> parts = AvrdudeKnows("-p");
  ASSERT_TRUE(programmers.contains("arduino")) << "avrdude -c ? listed nothing usable";
  ASSERT_TRUE(parts.contains("m328p")) << "avrdude -p ? listed nothing usable";
  for (const ExampleBoardType& example : ExampleBoardTypes()) {
    SCOPED_TRACE(std::string(example.name));
    const std::vector<std::string> arguments = AvrdudeArguments(
        example.avrdudeParam, "/dev/ttyACM0", "/tmp/blink.hex", CommandLineForm::kAsBuilt);
    EXPECT_TRUE(programmers.contains(ValueOf(arguments, "-c"))) << ValueOf(arguments, "-c");
    EXPECT_TRUE(parts.contains(ValueOf(arguments, "-p"))) << ValueOf(arguments, "-p");
    EXPECT_EQ(ValueOf(arguments, "-U"), "flash:w:/tmp/blink.hex:i");
    const std::string port = ValueOf(arguments, "-P");
    EXPECT_TRUE(port == "/dev/ttyACM0" || port == "usb") << port;
    const std::string baud = ValueOf(arguments, "-b");
    EXPECT_TRUE(baud.empty() || baud == "57600" || baud == "115200") << baud;
  }
}

}  // namespace
}  // namespace quillbrook
