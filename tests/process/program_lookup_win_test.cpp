// program_lookup_win_test.cpp: finding avrdude in real directories by the rules of Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "process/program_lookup.h"
#include "tests/process/file_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectory;
using testing::TempDir;

class ProgramLookupWinTest : public ::testing::Test {
 protected:
  // Any file will do: Windows has no execute permission.
  std::string Program(const std::string& directory, const std::string& name) {
    const std::string path = JoinPath(directory, name);
    EXPECT_TRUE(testing::WriteBytes(path, "MZ"));
    return path;
  }

  TempDir root_;
  const std::string own_ = root_.MakeDirectory("own");
  const std::string first_ = root_.MakeDirectory("first");
  const std::string second_ = root_.MakeDirectory("second");
};

TEST_F(ProgramLookupWinTest, ProgramDirectoryComesFirstThenPathInOrder) {
  const std::string path = first_ + ";" + second_;
  EXPECT_EQ(FindProgram("avrdude", own_, path), std::nullopt);

  const std::string inSecond = Program(second_, "avrdude.exe");
  EXPECT_EQ(FindProgram("avrdude", own_, path), inSecond);
  const std::string inFirst = Program(first_, "avrdude.exe");
  EXPECT_EQ(FindProgram("avrdude", own_, path), inFirst);
  const std::string inOwn = Program(own_, "avrdude.exe");
  EXPECT_EQ(FindProgram("avrdude", own_, path), inOwn);
}

TEST_F(ProgramLookupWinTest, WhatCountsAsAHit) {
  Program(own_, "avrdude");      // no program's name: a bare name means avrdude.exe
  Program(own_, "avrdude.bat");  // the same
  fs::create_directory(fs::u8path(JoinPath(first_, "avrdude.exe")));  // a directory is no file
  const std::string tool = Program(second_, "tool.com");
  const std::string dotted = Program(second_, "avr.dude");
  const std::string avrdude = Program(second_, "avrdude.exe");
  const std::string path = first_ + ";" + second_;
  struct Case {
    const char* name;
    std::string programDirectory;
    std::string path;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"avrdude", own_, path, avrdude},
      {"avrdude.exe", own_, path, avrdude},
      {"tool", own_, path, std::nullopt},  // .exe only, not every extension Windows knows
      {"tool.com", own_, path, tool},
      {"avr.dude", own_, path, dotted},  // an extension of any kind is the name's own
      {"avrdude.bat", "", path, std::nullopt},
      // Quoted entries, as Windows users write them for directories with blanks.
      {"avrdude", "", "\"" + second_ + "\"", avrdude},
      // A trailing separator does not double, whichever it is.
      {"avrdude", second_ + "\\", "", JoinPath(second_, "avrdude.exe")},
      {"avrdude", "", second_ + "/", second_ + "/avrdude.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.programDirectory + " then " + c.path);
    EXPECT_EQ(FindProgram(c.name, c.programDirectory, c.path), c.found);
  }
}

TEST_F(ProgramLookupWinTest, NeverLooksInTheCurrentDirectory) {
  const CurrentDirectory inRoot(root_.path());
  Program(root_.path().string(), "avrdude.exe");
  Program(root_.MakeDirectory("relative"), "avrdude.exe");
  const std::string drive = root_.path().string().substr(0, 2);  // "C:"
  // Empty entries, relative entries, a drive's current directory and a relative program directory
  // are all skipped, and so are names that are relative paths.
  const std::vector<std::string> entries{"",         ";", ".\\relative;", "\\relative",
                                         "relative", ".", drive,          drive + "relative"};
  for (const std::string& entry : entries) {
    SCOPED_TRACE("PATH=" + entry);
    EXPECT_EQ(FindProgram("avrdude", "", entry), std::nullopt);
    EXPECT_EQ(FindProgram("avrdude", "relative", entry), std::nullopt);
    EXPECT_EQ(FindProgram(".\\avrdude.exe", "", entry), std::nullopt);
    EXPECT_EQ(FindProgram("relative/avrdude.exe", "", entry), std::nullopt);
    EXPECT_EQ(FindProgram(drive + "avrdude.exe", "", entry), std::nullopt);
  }
  const std::string inSecond = Program(second_, "avrdude.exe");
  EXPECT_EQ(FindProgram("avrdude", ".", ";;relative;" + second_ + ";"), inSecond);
}

TEST_F(ProgramLookupWinTest, NamesThatAreNoBareProgramName) {
  const std::string inOwn = Program(own_, "avrdude.exe");
  struct Case {
    std::string name;
    std::optional<std::string> found;
  };
  std::string forwardSlashes = inOwn;
  std::replace(forwardSlashes.begin(), forwardSlashes.end(), '\\', '/');
  const Case cases[] = {
      {inOwn, inOwn},  // an absolute path is taken as it is
      {forwardSlashes, forwardSlashes},
      {JoinPath(own_, "avrdude"), std::nullopt},  // with no extension added
      {JoinPath(own_, "missing.exe"), std::nullopt},
      {"own\\avrdude.exe", std::nullopt},
      {"", std::nullopt},
      // A NUL would end the name early where the system reads it, and so name another file.
      {std::string("avrdude\0x", 9), std::nullopt},
      {inOwn + std::string("\0x", 2), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindProgram(c.name, root_.path().string(), own_), c.found);
  }
  EXPECT_EQ(FindProgram("avrdude", own_ + std::string("\0x", 2), ""), std::nullopt);
}

}  // namespace
}  // namespace quillbrook
