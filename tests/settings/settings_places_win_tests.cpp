// settings_places_win_tests.cpp: where the settings file may live on Windows: beside the program
// when a file is there or its directory takes one outside Program Files, else in %APPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/path_text.h"
#include "settings/settings_location.h"
#include "settings/settings_places.h"
#include "settings/settings_places_win.h"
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
            "C:\\Users\\me\\AppData\\Roaming\\Quillbrook\\quillbrook.ini");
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

TEST(SettingsPlacesWindowsTest, APathIsInsideAFolderAsWindowsComparesNames) {
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"C:\\Program Files\\Quillbrook\\", "C:\\Program Files", true},
      {"c:\\PROGRAM FILES\\quillbrook\\", "C:\\Program Files\\", true},
      {"C:/Program Files/Quillbrook/", "C:\\Program Files", true},
      {"C:\\Program Files", "C:\\Program Files\\", true},
      // Letter case beyond ASCII, as a localised folder name has it.
      {"C:\\\u00c4PPS\\Quillbrook\\", "c:\\\u00e4pps", true},
      {"C:\\Program Files (x86)\\Quillbrook\\", "C:\\Program Files", false},
      {"C:\\Program\\", "C:\\Program Files", false},
      {"D:\\Program Files\\Quillbrook\\", "C:\\Program Files", false},
      {"Program Files\\Quillbrook\\", "C:\\Program Files", false},
      {"C:\\Program Files\\Quillbrook\\", "", false},
      {"C:\\Program Files\\Quillbrook\\", "\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPathInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  }
}

// Wine, like Windows for an administrator, lets a program write in Program Files; an installed
// program keeps its settings in %APPDATA% all the same, unless a file stands beside it.
TEST(SettingsPlacesWindowsTest, AProgramUnderProgramFilesKeepsItsSettingsInAppData) {
  const std::vector<std::string> folders = ProgramFilesFolders();
  ASSERT_FALSE(folders.empty());
  for (const std::string& folder : folders) {
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  }
  const TempDir appData;
  for (const std::string& folder : folders) {
    const std::string installed = JoinPath(folder, "Quillbrook settings test");
    std::error_code error;
    if (!std::filesystem::create_directory(installed, error)) {
      GTEST_SKIP() << "no folder can be made in " << folder << " by this user: " << error.message();
    }
    const std::string directory = installed + "\\";
    const auto keeps = [&] { return ProgramDirectoryKeepsSettings(directory); };
    EXPECT_FALSE(keeps()) << directory;
    EXPECT_EQ(ChooseSettingsPath(directory, keeps, appData.path().string()),
              appData.File("Quillbrook\\quillbrook.ini"));
    ASSERT_TRUE(testing::WriteBytes(directory + "quillbrook.ini", "[position]\r\nLeft=10\r\n"));
    EXPECT_EQ(ChooseSettingsPath(directory, keeps, appData.path().string()),
              directory + "quillbrook.ini");
    std::filesystem::remove_all(installed, error);
  }
}

}  // namespace
}  // namespace quillbrook
