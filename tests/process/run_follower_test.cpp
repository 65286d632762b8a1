// run_follower_test.cpp: a run's thread reports until its stop begins, its end once, and the stop
// kills before it wakes and joins.
#include "process/run_follower.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace quillbrook {
namespace {

// What the handlers received and what the stop did, in order, with the steps a test's thread
// waits for.
class FollowerRecord {
 public:
  RunFollower::ErrorOutputHandler Output() {
    return [this](std::string chunk) { Note("output " + chunk); };
  }
  RunFollower::EndHandler End() {
    return [this](RunEnd end) { Note("end " + std::to_string(end.exitStatus)); };
  }
  void Note(const std::string& what) {
    const std::lock_guard lock(mutex_);
    notes_.push_back(what);
    changed_.notify_all();
  }
  // Blocks until `what` has been noted.
  void Await(const std::string& what) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return Holds(what); });
  }
  std::vector<std::string> Notes() {
    const std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  bool Holds(const std::string& what) const {
    for (const std::string& note : notes_) {
      if (note == what) {
        return true;
      }
    }
    return false;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> notes_;
};

TEST(RunFollowerTest, ReportsOutputAndTheFirstEndOnlyThenKillsBeforeItWakesAndJoins) {
  FollowerRecord record;
  RunFollower follower(record.Output(), record.End());
  ASSERT_TRUE(follower.Start([&] {
    follower.ReportErrorOutput("a");
    follower.ReportEnd(RunEnd::Exited(3));
    follower.ReportErrorOutput("b");
    follower.ReportEnd(RunEnd::Exited(4));
    record.Note("reported");
    record.Await("wake");
    record.Note("thread done");
  }));
  record.Await("reported");
  follower.Stop([&] { record.Note("kill"); }, [&] { record.Note("wake"); });
  record.Note("stopped");
  EXPECT_EQ(record.Notes(), (std::vector<std::string>{"output a", "end 3", "output b", "reported",
                                                      "kill", "wake", "thread done", "stopped"}));
}

TEST(RunFollowerTest, NothingIsReportedOnceTheStopHasBegun) {
  FollowerRecord record;
  RunFollower follower(record.Output(), record.End());
  // The thread sees the kill's effects, as a run sees its program die, and would report them.
  ASSERT_TRUE(follower.Start([&] {
    record.Await("kill");
    follower.ReportErrorOutput("killed");
    follower.ReportEnd(RunEnd::Exited(9));
    record.Note("reported");
    record.Await("wake");
  }));
  follower.Stop(
      [&] {
        record.Note("kill");
        record.Await("reported");
      },
      [&] { record.Note("wake"); });
  EXPECT_EQ(record.Notes(), (std::vector<std::string>{"kill", "reported", "wake"}));
}

TEST(RunFollowerTest, AStopWithoutThreadKillsButNeitherWakesNorWaits) {
  FollowerRecord record;
  RunFollower follower(record.Output(), record.End());
  follower.Stop([&] { record.Note("kill"); }, [&] { record.Note("wake"); });
  // An empty kill leaves the ending to the wake-up.
  follower.Stop({}, [&] { record.Note("wake"); });
  EXPECT_EQ(record.Notes(), (std::vector<std::string>{"kill"}));
}

TEST(RunFollowerTest, EmptyHandlersAreNeverCalled) {
  RunFollower follower({}, {});
  bool followed = false;
  ASSERT_TRUE(follower.Start([&] {
    follower.ReportErrorOutput("a");
    follower.ReportEnd(RunEnd::Exited(1));
    followed = true;
  }));
  follower.Stop({}, [] {});
  EXPECT_TRUE(followed);
}

}  // namespace
}  // namespace quillbrook
