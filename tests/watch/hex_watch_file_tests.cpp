// hex_watch_file_tests.cpp: the HEX watch on real directories: which writes raise HexChanged.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/path_text.h"
#include "tests/watch/change_record_printer.h"
#include "tests/watch/hex_watch_file_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using testing::AppendOnce;
using testing::WriteFile;

TEST_F(HexWatchOnDiskTest, EveryWriteOfTheHexFileRaisesHexChanged) {
  ASSERT_TRUE(watch_.RestartHexWatch(In("blink.hex")));
  for (const char* content : {"first", "second, longer", "third"}) {
    raisedFor_.clear();
    ASSERT_TRUE(WriteFile(In("blink.hex"), content));
    ASSERT_TRUE(RunUntilRaised()) << content;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(raisedFor_, std::vector<std::string>(raisedFor_.size(), In("blink.hex"))) << content;
  }
}

TEST_F(HexWatchOnDiskTest, OtherFilesAndSubdirectoriesRaiseNothingARenameOntoTheNameDoes) {
  ASSERT_TRUE(watch_.RestartHexWatch(In("blink.hex")));
  ASSERT_TRUE(WriteFile(In("other.hex"), "x"));
  fs::create_directory(In("blink.hex.d"));
  ASSERT_TRUE(WriteFile(In("blink.hex.d/blink.hex"), "x"));
  fs::create_directory(In("sub"));
  ASSERT_TRUE(WriteFile(In("sub/blink.hex"), "x"));
  ASSERT_TRUE(AppendOnce(In("sub/blink.hex"), "y"));
  ASSERT_TRUE(WriteFile(In("blink.hex.tmp"), "x"));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(raisedFor_.empty());

  // The way many tools replace a file, a temporary one renamed onto the name, is a write of it.
  fs::rename(In("blink.hex.tmp"), In("blink.hex"));
  ASSERT_TRUE(RunUntilRaised());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Bursts(raisedFor_), std::vector<std::string>{In("blink.hex")});
}

TEST_F(HexWatchOnDiskTest, AHexFileDeletedAndWrittenAnewRaisesHexChanged) {
  ASSERT_TRUE(WriteFile(In("blink.hex"), "old"));
  ASSERT_TRUE(watch_.RestartHexWatch(In("blink.hex")));
  fs::remove(In("blink.hex"));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(raisedFor_.empty()) << "a deletion is no write";

  ASSERT_TRUE(WriteFile(In("blink.hex"), "new"));
  ASSERT_TRUE(RunUntilRaised());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Bursts(raisedFor_), std::vector<std::string>{In("blink.hex")});
}

// Every way tools write a file counts as writing it, once (a burst); the others count not at all.
TEST_F(HexWatchOnDiskTest, EachWayOfWritingTheHexFileGivesOneBurstAndTheOthersNone) {
  const Touch touches[] = {
      {"in place", [](const fs::path& hex) { ASSERT_TRUE(AppendOnce(hex, "more")); }, true},
      {"truncated and written", [](const fs::path& hex) { WriteAll(hex, "new"); }, true},
      {"a temporary file renamed onto the name",
       [](const fs::path& hex) {
         WriteAll(hex.string() + ".tmp", "new");
         fs::rename(hex.string() + ".tmp", hex);
       },
       true},
      {"deleted and made anew",
       [](const fs::path& hex) {
         fs::remove(hex);
         WriteAll(hex, "new");
       },
       true},
      {"many small writes",
       [](const fs::path& hex) {
         std::ofstream out(hex, std::ios::trunc);
         for (int i = 0; i < 50; ++i) {
           out << ":00000001FF\n" << std::flush;
         }
       },
       true},
      {"renamed away", [](const fs::path& hex) { fs::rename(hex, hex.string() + ".old"); }, false},
      {"deleted", [](const fs::path& hex) { fs::remove(hex); }, false},
      {"read",
       [](const fs::path& hex) {
         std::string text;
         std::ifstream(hex) >> text;
       },
       false},
      {"another file of the directory",
       [](const fs::path& hex) { WriteAll(hex.parent_path() / "other.hex", "x"); }, false},
  };
  for (const Touch& touch : touches) {
    ExpectRaisedAsItCounts(touch);
  }
}

// A restart never loses a write. On the same directory, the main thread restarts the watch without
// pause while another thread writes the HEX file a thousand times, each write waiting until it has
// raised HexChanged: a restart that dropped what the watch had queued would lose it. On
// alternating directories, a write made once the restart onto its directory has returned is seen.
TEST_F(HexWatchOnDiskTest, NoWriteIsLostToARestart) {
  const std::string hex = In("blink.hex");
  ASSERT_TRUE(WriteFile(hex, "0"));
  ASSERT_TRUE(watch_.RestartHexWatch(hex));
  ASSERT_TRUE(Settle());
  std::atomic<int> raised{0};
  std::atomic<bool> writing{true};
  std::atomic<int> lost{-1};
  std::thread writer([&] {
    for (int write = 1; write <= 1000 && lost < 0; ++write) {
      const int before = raised.load();
      if (!WriteFile(hex, std::to_string(write))) {
        lost = write;
        break;
      }
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (raised.load() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      if (raised.load() == before) {
        lost = write;
      }
    }
    writing = false;
  });
  int restarts = 0;
  while (writing) {
    ASSERT_TRUE(watch_.RestartHexWatch(hex));
    ++restarts;
    main_.RunPending();
    raised = static_cast<int>(raisedFor_.size());
  }
  writer.join();
  EXPECT_EQ(lost.load(), -1) << "write " << lost << " was lost to one of " << restarts
                             << " restarts";
  EXPECT_GE(restarts, 1000);

  const fs::path a = dir_.path() / "a";
  const fs::path b = dir_.path() / "b";
  fs::create_directory(a);
  fs::create_directory(b);
  for (int round = 0; round < 1000; ++round) {
    const std::string path = ((round % 2 == 0 ? a : b) / "blink.hex").string();
    ASSERT_TRUE(watch_.RestartHexWatch(path));
    raisedFor_.clear();
    std::thread other([&] { ASSERT_TRUE(WriteFile(path, std::to_string(round))); });
    other.join();
    ASSERT_TRUE(main_.RunUntil([&] { return !raisedFor_.empty(); }, kPatience))
        << "round " << round << ": the write after the restart onto its directory was lost";
  }
}

// Runs in the scratch directory, and goes back where it was afterwards.
class HexWatchInCurrentDirectoryTest : public HexWatchOnDiskTest {
 protected:
  void SetUp() override { fs::current_path(dir_.path()); }
  void TearDown() override { fs::current_path(previous_); }

  fs::path previous_ = fs::current_path();
};

TEST_F(HexWatchInCurrentDirectoryTest, APathWithoutSlashIsWatchedWhereItIsOpened) {
  const std::string here = kNativePathStyle == PathStyle::kWindows ? ".\\" : "./";
  fs::create_directory("sub");
  ASSERT_TRUE(watch_.RestartHexWatch("blink.hex"));
  EXPECT_EQ(watch_.hexDirectory(), here);
  ASSERT_TRUE(WriteFile("sub/blink.hex", "x"));
  ASSERT_TRUE(Settle(here));
  EXPECT_TRUE(raisedFor_.empty());

  ASSERT_TRUE(WriteFile("blink.hex", "x"));
  ASSERT_TRUE(RunUntilRaised());
  ASSERT_TRUE(Settle(here));
  EXPECT_EQ(Bursts(raisedFor_), std::vector<std::string>{here + "blink.hex"});
}

}  // namespace
}  // namespace quillbrook
