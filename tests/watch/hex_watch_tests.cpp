// hex_watch_tests.cpp: which directory the HEX watch watches and which records raise HexChanged,
// on a fake directory watcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "watch/hex_watch.h"

namespace quillbrook {
namespace {

// The directory part of a bare name: the current directory, written the platform's way.
const std::string kHere = kNativePathStyle == PathStyle::kWindows ? ".\\" : "./";

// Records Start, Stop and its end, each with its number among the watchers made; the test delivers
// change records through the handler it was given.
class FakeDirectoryWatcher : public DirectoryWatcher {
 public:
  FakeDirectoryWatcher(int number, std::vector<std::string>& calls, bool& startSucceeds)
      // Appended, not a literal + a temporary string, which GCC 12 at -O3 takes for an overlapping
      // copy (-Wrestrict).
      : name_(std::string("#").append(std::to_string(number))),
        calls_(calls),
        startSucceeds_(startSucceeds) {}
  ~FakeDirectoryWatcher() override { calls_.push_back(name_ + " ends"); }
  bool Start(const std::string& directory) override {
    calls_.push_back(name_ + " Start " + directory);
    return startSucceeds_;
  }
  void Stop() override { calls_.push_back(name_ + " Stop"); }

 private:
  std::string name_;
  std::vector<std::string>& calls_;
  bool& startSucceeds_;
};

class HexWatchTest : public ::testing::Test {
 protected:
  void Deliver(int action, const std::string& fullPath) { onChange_(action, fullPath); }

  std::vector<std::string> calls_;
  bool startSucceeds_ = true;
  int hexChanged_ = 0;
  DirectoryWatcher::ChangeHandler onChange_;
  int made_ = 0;
  HexWatch watch_{[this](DirectoryWatcher::ChangeHandler onChange) {
                    onChange_ = std::move(onChange);
                    return std::make_unique<FakeDirectoryWatcher>(++made_, calls_, startSucceeds_);
                  },
                  [this] { ++hexChanged_; }};
};

TEST_F(HexWatchTest, ARestartKeepsTheWatchOfItsDirectoryAndStartsAnotherBeforeTheOldOneEnds) {
  using Calls = std::vector<std::string>;
  struct Case {
    std::string path;
    bool startSucceeds;
    std::string directory;
    std::string name;
    Calls calls;
    bool watching;
  };
  const Case cases[] = {
      {"/home/me/blink.hex", true, "/home/me/", "blink.hex", {"#1 Start /home/me/"}, true},
      // The same directory: the running watch, and whatever it has queued, stays.
      {"/home/me/blink.hex", true, "/home/me/", "blink.hex", {}, true},
      {"/home/me/other.hex", true, "/home/me/", "other.hex", {}, true},
      {"/home/me/", true, "/home/me/", "", {}, true},
      // Another directory: the new watch runs before the old one ends.
      {"blink.hex", true, kHere, "blink.hex", {"#2 Start " + kHere, "#1 ends"}, true},
      {"/missing/blink.hex",
       false,
       "/missing/",
       "blink.hex",
       {"#3 Start /missing/", "#2 ends"},
       false},
      // A watch that could not start is tried again, even on the same directory.
      {"/missing/blink.hex",
       false,
       "/missing/",
       "blink.hex",
       {"#4 Start /missing/", "#3 ends"},
       false},
      {"", true, "", "", {"#4 Stop"}, false},
      {"/home/me/blink.hex",
       true,
       "/home/me/",
       "blink.hex",
       {"#5 Start /home/me/", "#4 ends"},
       true},
  };
  for (const Case& c : cases) {
    calls_.clear();
    startSucceeds_ = c.startSucceeds;
    EXPECT_EQ(watch_.RestartHexWatch(c.path), c.watching) << c.path;
    EXPECT_EQ(watch_.hexDirectory(), c.directory) << c.path;
    EXPECT_EQ(watch_.hexName(), c.name) << c.path;
    EXPECT_EQ(calls_, c.calls) << c.path;
  }
}

TEST_F(HexWatchTest, ARecordOfTheDirectoryWatchedBeforeRaisesNothing) {
  ASSERT_TRUE(watch_.RestartHexWatch("/old/blink.hex"));
  ASSERT_TRUE(watch_.RestartHexWatch("/new/blink.hex"));
  Deliver(kFileModified, "/old/blink.hex");  // queued by the old watch before it ended
  EXPECT_EQ(hexChanged_, 0);
  Deliver(kFileModified, "/new/blink.hex");
  EXPECT_EQ(hexChanged_, 1);
}

TEST_F(HexWatchTest, OnlyModificationsOfExactlyTheHexNameRaiseHexChanged) {
  struct Case {
    int action;
    std::string fullPath;
    int raised;
  };
  const Case cases[] = {
      {kFileModified, "/w/blink.hex", 1},
      {kChangesLost, "/w/blink.hex", 0},
      {kFileAdded, "/w/blink.hex", 0},
      {kFileRemoved, "/w/blink.hex", 0},
      {kFileRenamedFrom, "/w/blink.hex", 0},
      {kFileRenamedTo, "/w/blink.hex", 0},
      {kChangesLost, "/w/", 0},
      // The same file on Windows, whose names ignore letter case; another file on Linux.
      {kFileModified, "/w/BLINK.HEX", kNativePathStyle == PathStyle::kWindows ? 1 : 0},
      {kFileModified, "/w/blink.hex~", 0},
      {kFileModified, "/w/ blink.hex", 0},
      {kFileModified, "/w/blink", 0},
  };
  ASSERT_TRUE(watch_.RestartHexWatch("/w/blink.hex"));
  for (const Case& c : cases) {
    hexChanged_ = 0;
    Deliver(c.action, c.fullPath);
    EXPECT_EQ(hexChanged_, c.raised) << c.action << " " << c.fullPath;
  }
}

TEST_F(HexWatchTest, EveryMatchingRecordRaisesItsOwnHexChanged) {
  ASSERT_TRUE(watch_.RestartHexWatch("blink.hex"));
  Deliver(kFileModified, kHere + "blink.hex");
  Deliver(kFileModified, kHere + "other.hex");
  Deliver(kFileModified, kHere + "blink.hex");
  EXPECT_EQ(hexChanged_, 2);
}

TEST_F(HexWatchTest, AnEmptyHexNameNeverMatches) {
  ASSERT_TRUE(watch_.RestartHexWatch("/w/"));
  Deliver(kFileModified, "/w/");
  Deliver(kChangesLost, "/w/");
  ASSERT_FALSE(watch_.RestartHexWatch(""));
  Deliver(kFileModified, kHere);
  EXPECT_EQ(hexChanged_, 0);
}

}  // namespace
}  // namespace quillbrook
