// path_text_tests.cpp: the split of a path into its directory and name, absolute paths, and
// joining, by the rules of each platform.
#include "base/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

struct SplitCase {
  PathStyle style;
  std::string path;
  PathParts expected;
};

constexpr PathStyle kPosix = PathStyle::kPosix;
constexpr PathStyle kWindows = PathStyle::kWindows;

TEST(SplitPath, SplitsAtTheLastSeparator) {
  const SplitCase cases[] = {
      {kPosix, "/home/me/blink/blink.hex", {"/home/me/blink/", "blink.hex"}},
      {kPosix, "build/blink.hex", {"build/", "blink.hex"}},
      {kPosix, "/blink.hex", {"/", "blink.hex"}},
      {kPosix, "/home/me/blink/", {"/home/me/blink/", ""}},
      {kPosix, "/", {"/", ""}},
      {kPosix, "a//b.hex", {"a//", "b.hex"}},
      {kPosix, "./blink.hex", {"./", "blink.hex"}},
      // No slash: the current directory, where anyone opening the path finds the file.
      {kPosix, "blink.hex", {"./", "blink.hex"}},
      {kPosix, " blink.hex ", {"./", " blink.hex "}},
      // A backslash is part of a name on Linux, not a separator.
      {kPosix, "C:\\work\\blink.hex", {"./", "C:\\work\\blink.hex"}},
      {kPosix, "/home/me/my\\dir/blink.hex", {"/home/me/my\\dir/", "blink.hex"}},
      {kPosix, "", {"", ""}},
      // Windows: the backslash separates when the text holds no slash.
      {kWindows, "C:\\work\\blink.hex", {"C:\\work\\", "blink.hex"}},
      {kWindows, "C:\\work\\", {"C:\\work\\", ""}},
      {kWindows, "C:/fw/blink.hex", {"C:/fw/", "blink.hex"}},
      {kWindows, "\\\\server\\fw\\a.hex", {"\\\\server\\fw\\", "a.hex"}},
      {kWindows, "..\\build\\a.hex", {"..\\build\\", "a.hex"}},
      // With a slash anywhere, only the slash separates.
      {kWindows, "C:/work\\x/a\\b.hex", {"C:/work\\x/", "a\\b.hex"}},
      // A bare name lies in the current directory, a drive-relative one in that drive's.
      {kWindows, "blink.hex", {".\\", "blink.hex"}},
      {kWindows, "C:blink.hex", {"C:", "blink.hex"}},
      {kWindows, "", {"", ""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitPath(c.path, c.style), c.expected)
        << '"' << c.path << '"' << (c.style == kWindows ? " (Windows)" : " (Linux)");
  }
}

TEST(SplitPath, AWatchedFilesFullPathSplitsBackIntoItsName) {
  for (const PathStyle style : {kPosix, kWindows}) {
    for (const std::string path : {"/home/me/blink.hex", "blink.hex", "rel/dir/blink.hex",
                                   "C:\\fw\\blink.hex", "C:blink.hex"}) {
      const PathParts parts = SplitPath(path, style);
      EXPECT_EQ(SplitPath(parts.directory + parts.name, style), parts) << path;
    }
  }
}

TEST(IsAbsolutePath, OnlyAPathTheCurrentDirectoryCannotChange) {
  const struct {
    PathStyle style;
    std::string path;
    bool absolute;
  } cases[] = {
      {kPosix, "/", true},
      {kPosix, "/usr/bin", true},
      {kPosix, "usr/bin", false},
      {kPosix, "", false},
      {kPosix, "./avrdude", false},
      {kPosix, "C:\\avrdude", false},
      {kWindows, "C:\\avrdude", true},
      {kWindows, "c:/avrdude", true},
      {kWindows, "C:\\", true},
      {kWindows, "\\\\server\\share", true},
      {kWindows, "\\\\.\\COM3", true},
      {kWindows, "//server/share", true},
      {kWindows, "C:", false},
      {kWindows, "C:avrdude", false},
      {kWindows, "\\avrdude", false},
      {kWindows, "/avrdude", false},
      {kWindows, "1:\\avrdude", false},
      {kWindows, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path, c.style), c.absolute)
        << '"' << c.path << '"' << (c.style == kWindows ? " (Windows)" : " (Linux)");
  }
}

TEST(SameFileName, OnlyWindowsIgnoresLetterCase) {
  EXPECT_TRUE(SameFileName("blink.hex", "blink.hex", kPosix));
  EXPECT_FALSE(SameFileName("blink.hex", "BLINK.HEX", kPosix));
  EXPECT_TRUE(SameFileName("blink.hex", "BLINK.HEX", kWindows));
  EXPECT_FALSE(SameFileName("blink.hex", "blink.hex ", kWindows));
  EXPECT_FALSE(SameFileName("blink.hex", "blink.hax", kWindows));
}

TEST(JoinPath, PutsOneSeparatorBetweenDirectoryAndName) {
  const struct {
    PathStyle style;
    std::string directory;
    std::string joined;  // with the name "quillbrook.ini"
    std::string withSeparator;
  } cases[] = {
      {kPosix, "/opt/q", "/opt/q/quillbrook.ini", "/opt/q/"},
      {kPosix, "/opt/q/", "/opt/q/quillbrook.ini", "/opt/q/"},
      {kPosix, "/opt/q//", "/opt/q/quillbrook.ini", "/opt/q//"},
      {kPosix, "/", "/quillbrook.ini", "/"},
      {kPosix, "C:\\q", "C:\\q/quillbrook.ini", "C:\\q/"},
      {kPosix, "", "/quillbrook.ini", ""},
      {kWindows, "C:\\q", "C:\\q\\quillbrook.ini", "C:\\q\\"},
      {kWindows, "C:\\q\\", "C:\\q\\quillbrook.ini", "C:\\q\\"},
      {kWindows, "C:\\", "C:\\quillbrook.ini", "C:\\"},
      {kWindows, "C:/q", "C:/q/quillbrook.ini", "C:/q/"},
      {kWindows, "C:/q\\", "C:/q/quillbrook.ini", "C:/q\\"},
  };
  for (const auto& c : cases) {
    const std::string where =
        '"' + c.directory + '"' + (c.style == kWindows ? " (Windows)" : " (Linux)");
    EXPECT_EQ(JoinPath(c.directory, "quillbrook.ini", c.style), c.joined) << where;
    EXPECT_EQ(WithTrailingSeparator(c.directory, c.style), c.withSeparator) << where;
  }
}

}  // namespace
}  // namespace quillbrook
