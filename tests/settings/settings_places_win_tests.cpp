// settings_places_win_tests.cpp: where the settings file may live on Windows: beside the program
// when a file is there or its directory takes one, else in %APPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/path_text.h"
#include "settings/settings_location.h"
#include "settings/settings_places.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

using testing::TempDir;

TEST(SettingsPlacesWindowsTest, TheProgramFileIsThisTestProgram) {
  const std::string file = ProgramFile();
  EXPECT_TRUE(IsAbsolutePath(file)) << file;
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(std::filesystem::path(file).extension(), ".exe");
  EXPECT_EQ(ProgramDirectory(), SplitPath(file).directory);
}

TEST(SettingsPlacesWindowsTest, ADirectoryKeepsSettingsOnlyWhereAFileCanBeMade) {
  const TempDir dir;
  const std::string writable = dir.path().string() + "\\";
  EXPECT_TRUE(ProgramDirectoryKeepsSettings(writable));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the probe leaves nothing behind";
  EXPECT_FALSE(ProgramDirectoryKeepsSettings(dir.File("missing") + "\\"));
  EXPECT_FALSE(ProgramDirectoryKeepsSettings(""));
}

TEST(SettingsPlacesWindowsTest, TheUsersConfigIsAppData) {
  const struct {
    const wchar_t* value;
    std::string expected;
  } cases[] = {
      {L"C:\\Users\\me\\AppData\\Roaming", "C:\\Users\\me\\AppData\\Roaming"},
      {L"relative\\dir", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", c.value));
    EXPECT_EQ(UserConfigDirectory(), c.expected);
  }
  EXPECT_EQ(ChooseSettingsPath(
                "C:\\Program Files\\Quillbrook\\", [] { return false; },
                "C:\\Users\\me\\AppData\\Roaming"),
            "C:\\Users\\me\\AppData\\Roaming\\quillbrook\\quillbrook.ini");
  EXPECT_EQ(ChooseSettingsPath(
                "D:\\tools\\quillbrook\\", [] { return true; }, "C:\\Users\\me\\AppData\\Roaming"),
            "D:\\tools\\quillbrook\\quillbrook.ini");
  // A file beside the program is the settings file even where the directory takes no new file.
  const TempDir dir;
  ASSERT_TRUE(testing::WriteBytes(dir.File("quillbrook.ini"), "[position]\r\nLeft=10\r\n"));
  EXPECT_EQ(
      ChooseSettingsPath(
          dir.path().string() + "\\", [] { return false; }, "C:\\Users\\me\\AppData\\Roaming"),
      dir.File("quillbrook.ini"));
}

}  // namespace
}  // namespace quillbrook
