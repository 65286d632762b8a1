// hex_watch_file_fixture.h: the HEX watch on the platform's directory watcher and a fresh
// temporary directory, tapped so that a test sees which record raised each HexChanged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "tests/support/fake_main_thread.h"
#include "tests/support/temp_dir.h"
#include "tests/watch/change_record_printer.h"
#include "tests/watch/patience.h"
#include "tests/watch/scratch_files.h"
#include "watch/hex_watch.h"

namespace quillbrook {

// The real watcher, tapped: the test sees every record, and for each HexChanged the record that
// raised it.
class HexWatchOnDiskTest : public ::testing::Test {
 protected:
  std::unique_ptr<DirectoryWatcher> TappedWatcher(DirectoryWatcher::ChangeHandler onChange) {
    return CreateDirectoryWatcher(
        main_, [this, onChange = std::move(onChange)](int action, const std::string& fullPath) {
          seen_.push_back(fullPath);
          delivering_ = fullPath;
          onChange(action, fullPath);
          delivering_.clear();
        });
  }

  bool RunUntilRaised() {
    return main_.RunUntil([&] { return !raisedFor_.empty(); }, kPatience);
  }
  // Writes a new marker file in directory and runs the main thread until its record arrives: by
  // then every change made before it has been handled.
  bool Settle(const std::string& directory) {
    const std::string marker = directory + "marker-" + std::to_string(++markers_);
    return testing::WriteFile(marker, "m") &&
           main_.RunUntil(
               [&] { return std::find(seen_.begin(), seen_.end(), marker) != seen_.end(); },
               kPatience);
  }
  bool Settle() { return Settle(WithTrailingSeparator(dir_.path().string())); }
  std::string In(const char* name) const { return dir_.File(name); }

  static void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
  }

  // One way of touching the HEX file, and whether it counts as writing it.
  struct Touch {
    const char* how;
    std::function<void(const std::filesystem::path& hex)> act;
    bool counts;
  };

  // A file that counts raises HexChanged once (a burst); the others not at all.
  void ExpectRaisedAsItCounts(const Touch& touch) {
    SCOPED_TRACE(touch.how);
    const std::filesystem::path hex = In("blink.hex");
    std::filesystem::remove(hex.string() + ".old");
    WriteAll(hex, "old");
    ASSERT_TRUE(watch_.RestartHexWatch(hex.string()));
    ASSERT_TRUE(Settle());
    raisedFor_.clear();
    touch.act(hex);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Bursts(raisedFor_).size(), touch.counts ? 1u : 0u);
  }

  testing::FakeMainThread main_;
  testing::TempDir dir_;
  std::vector<std::string> seen_;
  std::string delivering_;
  std::vector<std::string> raisedFor_;
  int markers_ = 0;
  HexWatch watch_{[this](DirectoryWatcher::ChangeHandler onChange) {
                    return TappedWatcher(std::move(onChange));
                  },
                  [this] { raisedFor_.push_back(delivering_); }};
};

}  // namespace quillbrook
