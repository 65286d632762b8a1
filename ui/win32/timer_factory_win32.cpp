// timer_factory_win32.cpp: the program's one-shot timers on the window timers of the main thread.
#include "ui/win32/timer_factory_win32.h"

namespace quillbrook {

class TimerFactoryWin32::Timer : public OneShotTimer {
 public:
  Timer(TimerFactoryWin32& factory, std::chrono::milliseconds interval,
        std::function<void()> onExpiry)
      : factory_(factory),
        interval_(interval),
        onExpiry_(std::move(onExpiry)),
        id_(factory.nextId_++) {}
  ~Timer() override { Stop(); }

  void Start() override {
    if (running_) {
      return;
    }
    // The system raises an interval below USER_TIMER_MINIMUM (10 ms) to it; none of the program's
    // delays is that short. SetTimer fails only when the system has no timers left: the timer then
    // stays stopped, as IsRunning tells.
    const auto milliseconds = static_cast<UINT>(interval_.count());
    if (SetTimer(factory_.window_.Handle(), id_, milliseconds, nullptr) == 0) {
      return;
    }
    running_ = true;
    factory_.running_[id_] = this;
  }

  void Stop() override {
    if (!running_) {
      return;
    }
    running_ = false;
    KillTimer(factory_.window_.Handle(), id_);
    factory_.running_.erase(id_);
  }

  bool IsRunning() const override { return running_; }

  void Expire() {
    // Stopped first: the expiry may start it again, or destroy it.
    Stop();
    const std::function<void()> onExpiry = onExpiry_;
    onExpiry();
  }

 private:
  TimerFactoryWin32& factory_;
  const std::chrono::milliseconds interval_;
  const std::function<void()> onExpiry_;
  const UINT_PTR id_;
  bool running_ = false;
};

TimerFactoryWin32::TimerFactoryWin32()
    : window_([this](UINT message, WPARAM wParam, LPARAM) { return OnMessage(message, wParam); }) {}

TimerFactoryWin32::~TimerFactoryWin32() = default;

std::unique_ptr<OneShotTimer> TimerFactoryWin32::CreateTimer(std::chrono::milliseconds interval,
                                                             std::function<void()> onExpiry) {
  return std::make_unique<Timer>(*this, interval, std::move(onExpiry));
}

bool TimerFactoryWin32::OnMessage(UINT message, WPARAM wParam) {
  if (message != WM_TIMER) {
    return false;
  }
  // A WM_TIMER already queued when its timer was stopped finds no running timer: it never fires.
  const auto found = running_.find(static_cast<UINT_PTR>(wParam));
  if (found != running_.end()) {
    found->second->Expire();
  }
  return true;
}

}  // namespace quillbrook
