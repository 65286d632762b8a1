// directory_watcher_win_tests.cpp: the ReadDirectoryChangesW watcher where Windows differs: the
// system's buffer of changes overflowing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/path_text.h"
#include "tests/watch/directory_watcher_fixture.h"
#include "tests/watch/scratch_files.h"

namespace quillbrook {
namespace {

using testing::WriteFile;

TEST_F(DirectoryWatcherTest, AnOverflowingBufferGivesOneRecordOfLostChanges) {
  ASSERT_TRUE(watcher_->Start(dir_.path().string()));
  ASSERT_TRUE(WriteFile(In("first"), "x"));
  ASSERT_TRUE(main_.WaitForPending(1, kPatience));
  // While the worker waits, the system keeps the changes in a buffer as large as the watcher's read
  // (64 KiB). Each new file takes two records of 12 bytes and two per character of its name, so
  // these take well over ten times that.
  const std::string longName(200, 'n');
  for (int file = 0; file < 2000; ++file) {
    ASSERT_TRUE(WriteFile(dir_.path() / (longName + std::to_string(file)), "x"));
  }

  ExpectOneChangesLostRecord();
}

}  // namespace
}  // namespace quillbrook
