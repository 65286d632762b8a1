// main_thread_win32.cpp: hands tasks from any thread to the thread that runs the message loop.
#include "ui/win32/main_thread_win32.h"

#include <utility>

namespace quillbrook {

namespace {

constexpr UINT kRunTasks = WM_APP + 1;

}  // namespace

MainThreadWin32::MainThreadWin32()
    : window_([this](UINT message, WPARAM, LPARAM) { return OnMessage(message); }) {}

MainThreadWin32::~MainThreadWin32() = default;

void MainThreadWin32::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (wakeUpPending_) {
    return;
  }
  // Sent under the lock, so that the message loop cannot take the batch between the push and the
  // flag.
  wakeUpPending_ = PostMessageW(window_.Handle(), kRunTasks, 0, 0) != FALSE;
}

bool MainThreadWin32::OnMessage(UINT message) {
  if (message != kRunTasks) {
    return false;
  }
  RunQueued();
  return true;
}

void MainThreadWin32::RunQueued() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    wakeUpPending_ = false;
  }
  // A task that posts again, or waits for a worker that posts, queues behind this batch and is
  // woken by a message of its own.
  for (std::function<void()>& task : batch) {
    task();
  }
}

}  // namespace quillbrook
