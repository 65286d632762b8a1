// directory_watcher_tests.cpp: the directory watcher on real directories: what it reports, how it
// hands batches over, and how it stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/watch/change_record_printer.h"
#include "tests/watch/directory_watcher_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using testing::CountOpenDescriptors;
using testing::CountThreads;
using testing::WaitFor;
using testing::Watchdog;
using testing::WriteFile;

// Joined threads leave the system's list a moment after the join, so the count is waited for.
::testing::AssertionResult ThreadsReturnTo(std::size_t threads) {
  if (WaitFor([&] { return CountThreads() == threads; }, kPatience)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << CountThreads() << " threads, " << threads << " before";
}

TEST_F(DirectoryWatcherTest, ReportsWritesToFilesDirectlyInTheDirectoryOnly) {
  ASSERT_TRUE(watcher_->Start(dir_.path().string()));
  ASSERT_TRUE(WriteFile(In("other.txt"), "x"));
  fs::create_directory(In("sub"));
  ASSERT_TRUE(WriteFile(In("sub/blink.hex"), "x"));
  ASSERT_TRUE(testing::AppendOnce(In("sub/blink.hex"), "y"));
  ASSERT_TRUE(WriteFile(In("blink.hex.tmp"), "new"));
  fs::rename(In("blink.hex.tmp"), In("blink.hex"));
  ASSERT_TRUE(testing::AppendOnce(In("blink.hex"), "more"));

  ASSERT_TRUE(RunUntilSeen(In("blink.hex")));
  main_.RunPending();
  // One burst per file written, in order, the rename onto blink.hex and its append as one;
  // nothing for the subdirectory or its file.
  EXPECT_EQ(Bursts(records_), (std::vector<ChangeRecord>{{kFileModified, In("other.txt")},
                                                         {kFileModified, In("blink.hex.tmp")},
                                                         {kFileModified, In("blink.hex")}}));
}

TEST_F(DirectoryWatcherTest, StartFailsWhereThereIsNoDirectoryToWatch) {
  ASSERT_TRUE(WriteFile(In("plain"), "x"));
  const std::size_t descriptors = CountOpenDescriptors();
  const std::size_t threads = CountThreads();
  for (const std::string& path : {std::string(), In("plain")}) {
    ASSERT_TRUE(watcher_->Start(dir_.path().string()));
    EXPECT_FALSE(watcher_->Start(path)) << '"' << path << '"';
    // The failed Start still ended the watch before it.
    EXPECT_EQ(CountOpenDescriptors(), descriptors) << '"' << path << '"';
    EXPECT_TRUE(ThreadsReturnTo(threads));
  }
}

TEST_F(DirectoryWatcherTest, StopDuringAHandOverReturnsAndDropsTheBatch) {
  const std::vector<std::pair<const char*, std::function<void()>>> ends = {
      {"Stop", [&] { watcher_->Stop(); }},
      {"destruction", [&] { watcher_.reset(); }},
  };
  for (const auto& [end, run] : ends) {
    watcher_ = MakeWatcher();
    records_.clear();
    ASSERT_TRUE(watcher_->Start(dir_.path().string() + "/"));
    ASSERT_TRUE(WriteFile(In(end), "x"));
    // The worker has posted the batch and waits for the main thread, which is this one.
    ASSERT_TRUE(main_.WaitForPending(1, kPatience)) << end;
    {
      Watchdog watchdog(kHang, std::string(end) + " waited for the main thread");
      run();
    }
    EXPECT_EQ(main_.RunPending(), 1u) << end;
    EXPECT_TRUE(records_.empty()) << end << ": the queued batch reached the handler";
  }
}

enum class EndFromHandler { kStop, kRestart, kDestroy };

const char* NameOf(EndFromHandler end) {
  switch (end) {
    case EndFromHandler::kStop:
      return "Stop";
    case EndFromHandler::kRestart:
      return "Restart";
    case EndFromHandler::kDestroy:
      return "Destroy";
  }
  return "?";
}

void PrintTo(EndFromHandler end, std::ostream* out) {
  *out << NameOf(end);
}

class EndFromHandlerTest : public DirectoryWatcherTest,
                           public ::testing::WithParamInterface<EndFromHandler> {};

TEST_P(EndFromHandlerTest, DeliveryEndsAfterTheCurrentRecord) {
  ASSERT_TRUE(watcher_->Start(dir_.path().string()));
  ASSERT_TRUE(WriteFile(In("x"), "1"));
  ASSERT_TRUE(main_.WaitForPending(1, kPatience));
  // The worker waits on the batch {x}, so these three arrive together in the next one.
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_TRUE(WriteFile(In(name), "1"));
  }
  react_ = [&](const ChangeRecord& record) {
    if (record.fullPath != In("a")) {
      return;
    }
    switch (GetParam()) {
      case EndFromHandler::kStop:
        watcher_->Stop();
        break;
      case EndFromHandler::kRestart:
        EXPECT_TRUE(watcher_->Start(dir_.path().string()));
        break;
      case EndFromHandler::kDestroy:
        watcher_.reset();
        break;
    }
  };
  {
    Watchdog watchdog(kHang, "ending the watch from its own handler hung");
    ASSERT_TRUE(RunUntilSeen(In("a")));
    main_.RunPending();
  }
  std::vector<ChangeRecord> expected{{kFileModified, In("x")}, {kFileModified, In("a")}};
  if (GetParam() == EndFromHandler::kRestart) {
    ASSERT_TRUE(WriteFile(In("y"), "1"));
    ASSERT_TRUE(RunUntilSeen(In("y")));
    main_.RunPending();
    expected.push_back({kFileModified, In("y")});
  }
  EXPECT_EQ(Bursts(records_), expected);
}

INSTANTIATE_TEST_SUITE_P(, EndFromHandlerTest,
                         ::testing::Values(EndFromHandler::kStop, EndFromHandler::kRestart,
                                           EndFromHandler::kDestroy),
                         [](const ::testing::TestParamInfo<EndFromHandler>& info) {
                           return std::string(NameOf(info.param));
                         });

// The ways a build system makes the directory go and come back, or come only later, that every
// platform allows while the directory is watched.
TEST_F(DirectoryWatcherTest, TheWatchSurvivesItsDirectoryAndFindsItAgainWhereverItComesBack) {
  const auto makeAll = [](const fs::path& watched) { fs::create_directories(watched); };
  const auto renameTo = [](const char* name) {
    return [name](const fs::path& watched) { fs::rename(watched, watched.parent_path() / name); };
  };
  const ComeBack cases[] = {
      {"made only after the watch started", "out/build", nullptr, makeAll},
      {"renamed away and made anew", "out/build", renameTo("build.old"), makeAll},
      {"renamed away and back", "out/build", renameTo("build.away"),
       [](const fs::path& watched) { fs::rename(watched.parent_path() / "build.away", watched); }},
  };
  for (const ComeBack& c : cases) {
    ExpectFoundAgain(c);
  }
}

TEST_F(DirectoryWatcherTest, AWatchWaitingForItsDirectoryCostsNoThreadMoreAndStopsCleanly) {
  const std::size_t descriptors = CountOpenDescriptors();
  const std::size_t threads = CountThreads();
  ASSERT_TRUE(watcher_->Start(In("not/there/yet")));
  EXPECT_EQ(CountThreads(), threads + 1);
  watcher_->Stop();
  EXPECT_EQ(CountOpenDescriptors(), descriptors);
  EXPECT_TRUE(ThreadsReturnTo(threads));
}

TEST_F(DirectoryWatcherTest, StartAndStopLeaveNoDescriptorsOrThreadsBehind) {
  const std::size_t descriptors = CountOpenDescriptors();
  const std::size_t threads = CountThreads();
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_TRUE(watcher_->Start(dir_.path().string()));
    ASSERT_TRUE(watcher_->Start(dir_.path().string()));
    watcher_->Stop();
    watcher_->Stop();
  }
  EXPECT_EQ(CountOpenDescriptors(), descriptors);
  EXPECT_TRUE(ThreadsReturnTo(threads));

  ASSERT_TRUE(watcher_->Start(dir_.path().string()));
  ASSERT_TRUE(WriteFile(In("blink.hex"), "x"));
  EXPECT_TRUE(RunUntilSeen(In("blink.hex")));
}

}  // namespace
}  // namespace quillbrook
