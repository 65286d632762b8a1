// hex_watch_file_linux_tests.cpp: the HEX watch where Linux differs from Windows, which reports a
// change of a file's times as a write and takes names that differ in letter case alone for one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/watch/hex_watch_file_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;

TEST_F(HexWatchOnDiskTest, NeitherATouchNorTheNameInOtherLetterCaseRaisesHexChanged) {
  const Touch touches[] = {
      {"touched (both times set, as touch(1) does)",
       [](const fs::path& hex) { ASSERT_EQ(::utimensat(AT_FDCWD, hex.c_str(), nullptr, 0), 0); },
       false},
      {"the name in capitals, another file here",
       [](const fs::path& hex) {
         ASSERT_TRUE(testing::WriteFile(hex.parent_path() / "BLINK.HEX", "x"));
       },
       false},
  };
  for (const Touch& touch : touches) {
    ExpectRaisedAsItCounts(touch);
  }
}

}  // namespace
}  // namespace quillbrook
