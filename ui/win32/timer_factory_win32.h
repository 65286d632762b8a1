// timer_factory_win32.h: the program's one-shot timers on the window timers of the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "base/one_shot_timer.h"
#include "ui/win32/message_window_win32.h"

namespace quillbrook {

// Each timer is a SetTimer of one message-only window, so that its expiry runs inside the message
// loop of the thread that created the factory, in order with the window's own messages. The
// factory must outlive its timers and be used on that thread only.
class TimerFactoryWin32 : public TimerFactory {
 public:
  TimerFactoryWin32();
  ~TimerFactoryWin32() override;

  std::unique_ptr<OneShotTimer> CreateTimer(std::chrono::milliseconds interval,
                                            std::function<void()> onExpiry) override;

 private:
  class Timer;

  bool OnMessage(UINT message, WPARAM wParam);

  std::map<UINT_PTR, Timer*> running_;
  UINT_PTR nextId_ = 1;
  MessageWindowWin32 window_;
};

}  // namespace quillbrook
