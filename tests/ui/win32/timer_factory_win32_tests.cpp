// timer_factory_win32_tests.cpp: the one-shot timers on window timers, in a real message loop.
#include "ui/win32/timer_factory_win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "tests/ui/win32/message_pump.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::PumpMessagesUntil;

// Generous: Wine on a busy machine delivers a 10 ms timer late, but never this late.
constexpr auto kPatience = 10s;

// A later timer that fires after everything the tested timer could still do: when it has fired,
// a timer of a shorter interval that was going to fire has fired too.
class Fence {
 public:
  explicit Fence(TimerFactory& timers)
      : timer_(timers.CreateTimer(60ms, [this] { passed_ = true; })) {}
  void Start() { timer_->Start(); }
  bool Passed() const { return passed_; }

 private:
  bool passed_ = false;
  std::unique_ptr<OneShotTimer> timer_;
};

TEST(TimerFactoryWin32, ExpiresOnceThenStopsAndStartsAgain) {
  TimerFactoryWin32 timers;
  int expiries = 0;
  const std::unique_ptr<OneShotTimer> timer = timers.CreateTimer(10ms, [&] { ++expiries; });
  EXPECT_FALSE(timer->IsRunning());
  timer->Start();
  EXPECT_TRUE(timer->IsRunning());
  ASSERT_TRUE(PumpMessagesUntil([&] { return expiries > 0; }, kPatience));
  EXPECT_FALSE(timer->IsRunning());

  // A window timer repeats until killed; this one must not.
  Fence fence(timers);
  fence.Start();
  ASSERT_TRUE(PumpMessagesUntil([&] { return fence.Passed(); }, kPatience));
  EXPECT_EQ(expiries, 1);

  timer->Start();
  ASSERT_TRUE(PumpMessagesUntil([&] { return expiries > 1; }, kPatience));
  EXPECT_EQ(expiries, 2);
}

TEST(TimerFactoryWin32, StoppedOrDestroyedTimersNeverFire) {
  enum class End { kStop, kDestroy };
  for (const End end : {End::kStop, End::kDestroy}) {
    SCOPED_TRACE(end == End::kStop ? "stopped" : "destroyed");
    TimerFactoryWin32 timers;
    int expiries = 0;
    std::unique_ptr<OneShotTimer> timer = timers.CreateTimer(10ms, [&] { ++expiries; });
    timer->Start();
    Fence fence(timers);
    fence.Start();
    if (end == End::kStop) {
      timer->Stop();
      EXPECT_FALSE(timer->IsRunning());
    } else {
      timer.reset();
    }
    ASSERT_TRUE(PumpMessagesUntil([&] { return fence.Passed(); }, kPatience));
    EXPECT_EQ(expiries, 0);
  }
}

TEST(TimerFactoryWin32, AnExpiryMayStartItsOwnTimerAgain) {
  // The flash sequencer's steps restart the timer that just ran out.
  TimerFactoryWin32 timers;
  int expiries = 0;
  std::unique_ptr<OneShotTimer> timer;
  timer = timers.CreateTimer(10ms, [&] {
    if (++expiries < 3) {
      timer->Start();
    }
  });
  timer->Start();
  ASSERT_TRUE(PumpMessagesUntil([&] { return expiries == 3; }, kPatience));
  EXPECT_FALSE(timer->IsRunning());
}

TEST(TimerFactoryWin32, TimersOfOneFactoryRunApart) {
  TimerFactoryWin32 timers;
  bool shortFired = false;
  bool longFired = false;
  const std::unique_ptr<OneShotTimer> longTimer =
      timers.CreateTimer(80ms, [&] { longFired = true; });
  const std::unique_ptr<OneShotTimer> shortTimer =
      timers.CreateTimer(10ms, [&] { shortFired = true; });
  longTimer->Start();
  shortTimer->Start();
  ASSERT_TRUE(PumpMessagesUntil([&] { return shortFired; }, kPatience));
  EXPECT_TRUE(longTimer->IsRunning());
  ASSERT_TRUE(PumpMessagesUntil([&] { return longFired; }, kPatience));
  EXPECT_FALSE(longTimer->IsRunning());
}

}  // namespace
}  // namespace quillbrook
