// qt_timer_factory.h: the program's one-shot timers on Qt's event loop.
#pragma once

#include "base/one_shot_timer.h"

namespace quillbrook {

// Timers that expire on the thread that created them, which for the program is the main thread.
// Each platform's file defines CreateTimer; without a more exact timer of the platform it is
// CreateQtTimer.
class QtTimerFactory : public TimerFactory {
 public:
  std::unique_ptr<OneShotTimer> CreateTimer(std::chrono::milliseconds interval,
                                            std::function<void()> onExpiry) override;
};

// A one-shot QTimer (Qt::PreciseTimer): exact to the millisecond, plus what the system's wait adds.
std::unique_ptr<OneShotTimer> CreateQtTimer(std::chrono::milliseconds interval,
                                            std::function<void()> onExpiry);

}  // namespace quillbrook
