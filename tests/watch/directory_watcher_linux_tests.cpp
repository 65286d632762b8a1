// directory_watcher_linux_tests.cpp: the inotify watcher where Linux differs: the directory removed
// or the directories above it moved while it is watched, links put on the way, and inotify's own
// queue filled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/watch/directory_watcher_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using testing::WriteFile;

// Windows refuses to rename a directory while something below it is open, as the watched
// directory is, and makes links only with a privilege. A removed directory that a watcher holds
// open Windows unlinks at once (since Windows 10 1809) and ends the watcher's read; Wine keeps it
// until the watcher lets go and never ends the read, so these cases cannot be run there.
TEST_F(DirectoryWatcherTest, TheWatchFindsItsDirectoryAgainAfterItOrTheDirectoriesAboveItWent) {
  const fs::path root = dir_.path();
  const auto removeAll = [&](const fs::path&) { fs::remove_all(root / "out"); };
  const auto makeAll = [](const fs::path& watched) { fs::create_directories(watched); };
  const ComeBack cases[] = {
      {"removed and made anew", "out/build", removeAll, makeAll},
      {"removed and made anew, several levels deep", "out/a/b/c", removeAll, makeAll},
      {"moved away and back", "out/build",
       [&](const fs::path&) { fs::rename(root / "out", root / "out.away"); },
       [&](const fs::path&) { fs::rename(root / "out.away", root / "out"); }},
      {"a directory on the way replaced by a link", "out/build",
       [&](const fs::path&) { fs::rename(root / "out", root / "out.old"); },
       [&](const fs::path&) {
         fs::create_directories(root / "elsewhere/build");
         fs::create_directory_symlink(root / "elsewhere", root / "out");
       }},
  };
  for (const ComeBack& c : cases) {
    ExpectFoundAgain(c);
  }
}

TEST_F(DirectoryWatcherTest, AnOverflowingQueueGivesOneRecordOfLostChanges) {
  long limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (limit <= 0 || limit > 1'000'000) {
    GTEST_SKIP() << "inotify queue limit " << limit << " is too large to fill here";
  }
  ASSERT_TRUE(watcher_->Start(dir_.path().string()));
  ASSERT_TRUE(WriteFile(In("first"), "x"));
  ASSERT_TRUE(main_.WaitForPending(1, kPatience));
  // While the worker waits, the kernel queues the events. Writes alternate between two files,
  // since the kernel folds an event into an identical one just before it.
  ASSERT_TRUE(WriteFile(In("a"), "x"));
  ASSERT_TRUE(WriteFile(In("b"), "x"));
  const int files[2] = {::open(In("a").c_str(), O_WRONLY | O_CLOEXEC),
                        ::open(In("b").c_str(), O_WRONLY | O_CLOEXEC)};
  ASSERT_GE(files[0], 0);
  ASSERT_GE(files[1], 0);
  for (long i = 0; i <= limit; ++i) {
    ASSERT_EQ(::write(files[i % 2], "x", 1), 1);
  }
  ::close(files[0]);
  ::close(files[1]);

  ExpectOneChangesLostRecord();
}

}  // namespace
}  // namespace quillbrook
