// main_thread_win32_tests.cpp: the hand-over of tasks from other threads to the message loop.
#include "ui/win32/main_thread_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "tests/ui/win32/message_pump.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::PumpMessagesUntil;

TEST(MainThreadWin32, TasksOfManyThreadsRunOnTheLoopsThreadEachThreadsInOrder) {
  // More tasks than a thread's message queue holds (10000 posted messages): all are posted while
  // the loop does not run, so a message per task would lose some.
  constexpr int kThreads = 4;
  constexpr int kTasksPerThread = 5000;
  MainThreadWin32 mainThread;
  const DWORD loopThread = GetCurrentThreadId();
  std::vector<std::vector<int>> ran(kThreads);
  bool allOnLoopThread = true;
  {
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kThreads; ++worker) {
      workers.emplace_back([&, worker] {
        for (int task = 0; task < kTasksPerThread; ++task) {
          mainThread.Post([&, worker, task] {
            allOnLoopThread = allOnLoopThread && GetCurrentThreadId() == loopThread;
            ran[static_cast<std::size_t>(worker)].push_back(task);
          });
        }
      });
    }
    for (std::thread& worker : workers) {
      worker.join();
    }
  }
  EXPECT_TRUE(ran[0].empty()) << "no task runs before the loop does";
  const auto allRan = [&] {
    for (const std::vector<int>& tasks : ran) {
      if (tasks.size() < kTasksPerThread) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(PumpMessagesUntil(allRan, 10s));
  EXPECT_TRUE(allOnLoopThread);
  for (const std::vector<int>& tasks : ran) {
    ASSERT_EQ(tasks.size(), static_cast<std::size_t>(kTasksPerThread));
    for (int task = 0; task < kTasksPerThread; ++task) {
      ASSERT_EQ(tasks[static_cast<std::size_t>(task)], task);
    }
  }
}

TEST(MainThreadWin32, PostsWhileTheLoopRunsAndFromInsideATaskAllArrive) {
  MainThreadWin32 mainThread;
  std::vector<std::string> order;
  mainThread.Post([&] {
    // Queued behind this task, never run inside it.
    mainThread.Post([&] { order.push_back("posted by a task"); });
    order.push_back("first task ends");
  });
  constexpr int kLateTasks = 200;
  int lateRan = 0;
  std::thread worker([&] {
    for (int i = 0; i < kLateTasks; ++i) {
      mainThread.Post([&] { ++lateRan; });
    }
  });
  const bool done =
      PumpMessagesUntil([&] { return order.size() == 2 && lateRan == kLateTasks; }, 10s);
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(order, (std::vector<std::string>{"first task ends", "posted by a task"}));
}

}  // namespace
}  // namespace quillbrook
