// settings_location_test.cpp: the choice of the settings file's path from injected inputs and the
// files that exist, with the user's config directory by the XDG rules; the program directory of the
// running program.
#include "settings/settings_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <ostream>
#include <string>

#include "settings/settings_places_linux.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

struct LocationCase {
  const char* name;
  std::string programDirectory;
  bool writable;
  std::string xdgConfigHome;
  std::string home;
  std::string expected;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(SettingsLocationTest, ChoosesThePath) {
  const LocationCase& c = GetParam();
  EXPECT_EQ(
      ChooseSettingsPath(
          c.programDirectory, [&] { return c.writable; }, XdgConfigHome(c.xdgConfigHome, c.home)),
      c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocationTest,
    ::testing::Values(LocationCase{"BesideWritableProgram", "/opt/qb/", true, "/cfg", "/home/u",
                                   "/opt/qb/quillbrook.ini"},
                      LocationCase{"ProgramDirectoryWithoutSlash", "/opt/qb", true, "", "/home/u",
                                   "/opt/qb/quillbrook.ini"},
                      LocationCase{"XdgConfigHome", "/usr/bin/", false, "/cfg", "/home/u",
                                   "/cfg/quillbrook/quillbrook.ini"},
                      LocationCase{"XdgConfigHomeWithSlash", "/usr/bin/", false, "/cfg/", "/home/u",
                                   "/cfg/quillbrook/quillbrook.ini"},
                      LocationCase{"XdgUnsetUsesHome", "/usr/bin/", false, "", "/home/u",
                                   "/home/u/.config/quillbrook/quillbrook.ini"},
                      LocationCase{"XdgRelativeUsesHome", "/usr/bin/", false, "cfg", "/home/u/",
                                   "/home/u/.config/quillbrook/quillbrook.ini"},
                      LocationCase{"HomeIsRoot", "/usr/bin/", false, "", "/",
                                   "/.config/quillbrook/quillbrook.ini"},
                      LocationCase{"NoHomeKeepsProgramDirectory", "/usr/bin/", false, "", "",
                                   "/usr/bin/quillbrook.ini"},
                      LocationCase{"RelativeHomeKeepsProgramDirectory", "/usr/bin/", false, "x",
                                   "home", "/usr/bin/quillbrook.ini"},
                      LocationCase{"UnknownProgramDirectory", "", true, "", "/home/u",
                                   "/home/u/.config/quillbrook/quillbrook.ini"},
                      LocationCase{"NothingAbsolute", "", false, "", "", ""}),
    [](const ::testing::TestParamInfo<LocationCase>& info) {
      return std::string(info.param.name);
    });

// A file beside the program always wins; the user's config is taken only when there is none and
// none can be made there. Which files exist is real; whether the directory takes a new file is the
// platform's answer, given here, since a test run as root could write anywhere.
TEST(SettingsLocationTest, AnExistingFileBesideTheProgramIsNeverPassedOver) {
  enum Place { kBeside, kConfig };
  const struct {
    bool fileBeside;
    bool directoryWritable;
    bool fileWritable;
    bool configFilePresent;
    Place expected;
  } cases[] = {
      {true, true, true, false, kBeside},   {true, true, true, true, kBeside},
      {true, true, false, true, kBeside},   {true, false, true, false, kBeside},
      {true, false, true, true, kBeside},   {true, false, false, false, kBeside},
      {true, false, false, true, kBeside},  {false, true, false, false, kBeside},
      {false, true, false, true, kBeside},  {false, false, false, false, kConfig},
      {false, false, false, true, kConfig},
  };
  for (const auto& c : cases) {
    const testing::TempDir root;
    const std::string program = root.MakeDirectory("program");
    const std::string config = root.MakeDirectory("config");
    const std::string beside = program + "/quillbrook.ini";
    const std::string configFile = config + "/quillbrook/quillbrook.ini";
    if (c.fileBeside) {
      ASSERT_TRUE(testing::WriteBytes(beside, "[position]\nLeft=10\n"));
      if (!c.fileWritable) {
        std::filesystem::permissions(beside, std::filesystem::perms::owner_read);
      }
    }
    if (c.configFilePresent) {
      root.MakeDirectory("config/quillbrook");
      ASSERT_TRUE(testing::WriteBytes(configFile, "[position]\nLeft=20\n"));
    }
    bool asked = false;
    const std::string chosen = ChooseSettingsPath(
        program + "/",
        [&] {
          asked = true;
          return c.directoryWritable;
        },
        config);
    SCOPED_TRACE(::testing::Message() << "file beside " << c.fileBeside << ", directory writable "
                                      << c.directoryWritable << ", file writable " << c.fileWritable
                                      << ", config file " << c.configFilePresent);
    EXPECT_EQ(chosen, c.expected == kBeside ? beside : configFile);
    // The question may cost a file made and removed in the program's directory (Windows).
    EXPECT_EQ(asked, !c.fileBeside);
  }
}

TEST(ProgramDirectoryTest, IsTheDirectoryOfTheRunningProgram) {
  char resolved[PATH_MAX];
  ASSERT_NE(::realpath(program_invocation_name, resolved), nullptr);
  std::string expected(resolved);
  expected.erase(expected.rfind('/') + 1);

  const std::string directory = ProgramDirectory();
  EXPECT_EQ(directory, expected);
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');
}

TEST(ProgramDirectoryTest, SettingsLieBesideAWritableProgram) {
  const std::string directory = ProgramDirectory();
  if (::access(directory.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "the test program's directory is not writable";
  }
  EXPECT_EQ(ChooseSettingsPath(), directory + "quillbrook.ini");
}

}  // namespace
}  // namespace quillbrook
