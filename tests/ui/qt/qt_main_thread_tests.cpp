// qt_main_thread_tests.cpp: tasks handed from worker threads run on the Qt main thread, in order.
#include "ui/qt/qt_main_thread.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "tests/ui/qt/event_loop_helpers.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::RunEventLoopUntil;

TEST(QtMainThreadTest, TasksFromWorkersRunOnTheMainThreadInTheOrderPosted) {
  QtMainThread mainThread;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<int> ran;  // touched only on the main thread
  bool allOnMain = true;
  constexpr int kTasks = 200;

  std::thread worker([&] {
    for (int i = 0; i < kTasks; ++i) {
      mainThread.Post([&, i] {
        allOnMain = allOnMain && std::this_thread::get_id() == main;
        ran.push_back(i);
      });
    }
  });
  ASSERT_TRUE(RunEventLoopUntil([&] { return ran.size() == kTasks; }));
  worker.join();

  EXPECT_TRUE(allOnMain);
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
  }
}

TEST(QtMainThreadTest, AWorkerWaitingForItsTaskIsReleasedByTheMainThread) {
  QtMainThread mainThread;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    std::promise<void> done;
    mainThread.Post([&] { done.set_value(); });
    done.get_future().wait();
    workerDone = true;
  });
  ASSERT_TRUE(RunEventLoopUntil([&] { return workerDone.load(); }));
  worker.join();
}

TEST(QtMainThreadTest, TasksNotYetRunAreDroppedWithIt) {
  // Qt discards the events of a deleted receiver by itself; what matters is that the tasks, and
  // whatever they hold, go with the hand-over object and that none of them ever runs.
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  bool ran = false;
  {
    QtMainThread mainThread;
    std::thread worker([&, held = std::move(captured)]() mutable {
      mainThread.Post([&ran, held] { ran = true; });
      held.reset();
    });
    worker.join();
    ASSERT_FALSE(watch.expired()) << "the queued task holds its state until it runs or goes";
  }
  EXPECT_TRUE(watch.expired()) << "the queued task outlived its hand-over object";

  // A hand-over object made afterwards must not receive the old object's pending event as one of
  // its own.
  QtMainThread next;
  bool nextRan = false;
  next.Post([&] { nextRan = true; });
  ASSERT_TRUE(RunEventLoopUntil([&] { return nextRan; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillbrook
