// main_thread_win32.h: hands tasks from any thread to the thread that runs the message loop.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "base/main_thread.h"
#include "ui/win32/message_window_win32.h"

namespace quillbrook {

// The tasks wait in a locked queue, and one posted message per batch wakes the message loop,
// which runs them in the order they were posted. Windows drops posted messages beyond a queue's
// limit; the queue here has none, so a flood of hand-overs loses no task. Create and destroy it on
// the thread that runs the loop; Post may come from any thread while it exists.
class MainThreadWin32 : public MainThread {
 public:
  MainThreadWin32();
  ~MainThreadWin32() override;

  void Post(std::function<void()> task) override;

 private:
  bool OnMessage(UINT message);
  void RunQueued();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  // A wake-up message is on its way and has not yet been taken: the next Post need not send one.
  bool wakeUpPending_ = false;
  MessageWindowWin32 window_;
};

}  // namespace quillbrook
