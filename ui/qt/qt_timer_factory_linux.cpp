// qt_timer_factory_linux.cpp: the program's one-shot timers on Qt's event loop, each a timerfd.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cstdint>
#include <utility>

#include "base/unique_fd.h"
#include "ui/qt/qt_timer_factory.h"

namespace quillbrook {

namespace {

// The delays are part of the behaviour (2000 ms of quiet, then 100 ms to the launch). A QTimer ends
// its wait in poll(), whose timeout the kernel stretches by a thousandth for an ordinary process:
// 2 ms of each 2 s. A timerfd expires on the dot, and the event loop wakes for it.
class TimerFdOneShotTimer : public OneShotTimer {
 public:
  TimerFdOneShotTimer(UniqueFd timer, std::chrono::milliseconds interval,
                      std::function<void()> onExpiry)
      : timer_(std::move(timer)),
        interval_(interval),
        onExpiry_(std::move(onExpiry)),
        notifier_(timer_.get(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Expire(); });
  }

  void Start() override {
    // A running countdown is kept, not restarted.
    if (running_) {
      return;
    }
    itimerspec due{};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_);
    due.it_value.tv_sec = static_cast<time_t>(seconds.count());
    due.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(interval_ - seconds).count());
    if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) {
      due.it_value.tv_nsec = 1;  // all zero would disarm it
    }
    running_ = ::timerfd_settime(timer_.get(), 0, &due, nullptr) == 0;
  }

  void Stop() override {
    // Disarming also forgets an expiry not yet read, so a stopped timer never fires.
    const itimerspec disarmed{};
    ::timerfd_settime(timer_.get(), 0, &disarmed, nullptr);
    running_ = false;
  }

  bool IsRunning() const override { return running_; }

 private:
  void Expire() {
    std::uint64_t expirations = 0;
    if (::read(timer_.get(), &expirations, sizeof expirations) !=
            static_cast<ssize_t>(sizeof expirations) ||
        !running_) {
      return;
    }
    // Inactive before the expiry runs, so that it may start the timer again.
    running_ = false;
    if (onExpiry_) {
      onExpiry_();
    }
  }

  UniqueFd timer_;
  std::chrono::milliseconds interval_;
  std::function<void()> onExpiry_;
  QSocketNotifier notifier_;
  bool running_ = false;
};

}  // namespace

std::unique_ptr<OneShotTimer> QtTimerFactory::CreateTimer(std::chrono::milliseconds interval,
                                                          std::function<void()> onExpiry) {
  UniqueFd timer(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
  if (!timer.valid()) {
    // Out of descriptors: Qt's own timer, a little less exact, rather than none.
    return CreateQtTimer(interval, std::move(onExpiry));
  }
  return std::make_unique<TimerFdOneShotTimer>(std::move(timer), interval, std::move(onExpiry));
}

}  // namespace quillbrook
