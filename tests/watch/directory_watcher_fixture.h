// directory_watcher_fixture.h: the platform's directory watcher on a fresh temporary directory,
// with every record it delivers kept in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "tests/support/fake_main_thread.h"
#include "tests/support/temp_dir.h"
#include "tests/watch/patience.h"
#include "tests/watch/scratch_files.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

inline constexpr std::chrono::seconds kHang(40);

class DirectoryWatcherTest : public ::testing::Test {
 protected:
  std::unique_ptr<DirectoryWatcher> MakeWatcher() {
    return CreateDirectoryWatcher(main_, [this](int action, const std::string& fullPath) {
      records_.push_back({action, fullPath});
      if (react_) {
        react_(records_.back());
      }
    });
  }

  bool Saw(const std::string& fullPath) const {
    return std::find(records_.begin(), records_.end(), ChangeRecord{kFileModified, fullPath}) !=
           records_.end();
  }
  bool RunUntilSeen(const std::string& fullPath) {
    return main_.RunUntil([&] { return Saw(fullPath); }, kPatience);
  }
  std::string In(const char* name) const { return dir_.File(name); }

  // After an overflow: the one record that says changes were lost, naming the directory, and no
  // other of its kind.
  void ExpectOneChangesLostRecord() {
    const ChangeRecord lost{kChangesLost, WithTrailingSeparator(dir_.path().string())};
    ASSERT_TRUE(main_.RunUntil(
        [&] { return std::find(records_.begin(), records_.end(), lost) != records_.end(); },
        kPatience));
    main_.RunPending();
    EXPECT_EQ(std::count(records_.begin(), records_.end(), lost), 1);
    EXPECT_EQ(std::count_if(records_.begin(), records_.end(),
                            [](const ChangeRecord& r) { return r.action == kChangesLost; }),
              1);
  }

  // One of the ways a build system makes the directory go and come back, or come only later.
  struct ComeBack {
    const char* what;
    const char* watched;                                     // below the test's directory
    std::function<void(const std::filesystem::path&)> go;    // takes it away (or nothing)
    std::function<void(const std::filesystem::path&)> back;  // brings it (back)
  };

  // A file written right after the directory came back, before or after the watch found it again,
  // is reported either way, and so are later writes.
  void ExpectFoundAgain(const ComeBack& c) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path root = dir_.path();
    // Windows keeps a directory that is held open, as a watched one is, from being removed.
    watcher_->Stop();
    for (const char* stale : {"out", "out.away", "out.old", "elsewhere"}) {
      std::filesystem::remove_all(root / stale);
    }
    const std::filesystem::path watched = root / c.watched;
    if (c.go) {
      std::filesystem::create_directories(watched);
    }
    ASSERT_TRUE(watcher_->Start(watched.string()));
    if (c.go) {
      c.go(watched);
    }
    c.back(watched);
    const std::string name = "blink" + std::to_string(++comeBacks_) + ".hex";
    const std::string reported = JoinPath(watched.string(), name);
    ASSERT_TRUE(testing::WriteFile(watched / name, "first"));
    EXPECT_TRUE(RunUntilSeen(reported));
    main_.RunPending();
    records_.clear();
    ASSERT_TRUE(testing::AppendOnce(watched / name, "again"));
    EXPECT_TRUE(RunUntilSeen(reported));
  }

  testing::FakeMainThread main_;
  testing::TempDir dir_;
  std::vector<ChangeRecord> records_;
  std::function<void(const ChangeRecord&)> react_;
  std::unique_ptr<DirectoryWatcher> watcher_ = MakeWatcher();
  int comeBacks_ = 0;
};

}  // namespace quillbrook
