// hex_watch_file_linux_tests.cpp: the HEX watch where Linux needs more than its writes: a touch
// (times set without a write) counts, as Windows reports it, while a change of permissions, owner
// or access time does not; names that differ in letter case alone are two files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/watch/hex_watch_file_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;

// Sets the two times as utimensat(2) takes them: UTIME_NOW, UTIME_OMIT or a moment.
void SetTimes(const fs::path& file, timespec accessed, timespec modified) {
  const timespec times[2] = {accessed, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

constexpr timespec kNow{0, UTIME_NOW};
constexpr timespec kOmit{0, UTIME_OMIT};
constexpr timespec kLongAgo{1'000'000'000, 0};

TEST_F(HexWatchOnDiskTest, ATouchRaisesHexChangedAndAChangeOfPermissionsOwnerOrAccessTimeNot) {
  const Touch touches[] = {
      {"touched (both times set to now, as touch(1) does)",
       [](const fs::path& hex) { ASSERT_EQ(::utimensat(AT_FDCWD, hex.c_str(), nullptr, 0), 0); },
       true},
      {"touch -m: the modification time alone",
       [](const fs::path& hex) { SetTimes(hex, kOmit, kNow); }, true},
      {"touch -a: the access time alone", [](const fs::path& hex) { SetTimes(hex, kNow, kOmit); },
       false},
      {"chmod", [](const fs::path& hex) { fs::permissions(hex, fs::perms::owner_read); }, false},
      {"chown to the owner it has",
       [](const fs::path& hex) { ASSERT_EQ(::chown(hex.c_str(), ::getuid(), ::getgid()), 0); },
       false},
      {"the name in capitals, another file here",
       [](const fs::path& hex) {
         ASSERT_TRUE(testing::WriteFile(hex.parent_path() / "BLINK.HEX", "x"));
       },
       false},
  };
  for (const Touch& touch : touches) {
    ExpectRaisedAsItCounts(touch);
    fs::permissions(In("blink.hex"), fs::perms::owner_read | fs::perms::owner_write);
  }
}

// Once the watch has seen the file written, its modification time is known: setting it to any
// other moment counts (touch -d, touch -r, a copy that keeps the times), keeping it does not.
TEST_F(HexWatchOnDiskTest, AfterASeenWriteAnyOtherModificationTimeRaisesHexChanged) {
  const fs::path hex = In("blink.hex");
  ASSERT_TRUE(watch_.RestartHexWatch(hex.string()));
  ASSERT_TRUE(testing::WriteFile(hex, "new"));
  ASSERT_TRUE(Settle());
  ASSERT_FALSE(raisedFor_.empty());

  raisedFor_.clear();
  SetTimes(hex, kNow, kOmit);
  fs::permissions(hex, fs::perms::owner_read);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(raisedFor_.empty()) << "the modification time stayed as written";

  SetTimes(hex, kOmit, kLongAgo);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Bursts(raisedFor_), std::vector<std::string>{hex.string()});
}

}  // namespace
}  // namespace quillbrook
