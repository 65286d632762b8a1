// qt_timer_factory_tests.cpp: the program's one-shot timers on Qt's real event loop.
#include "ui/qt/qt_timer_factory.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tests/ui/qt/event_loop_helpers.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::RunEventLoopUntil;

// The program's timers, and Qt's own that they fall back to: both keep the same contract.
class FallbackFactory : public TimerFactory {
 public:
  // Routes every timer through CreateQtTimer, so the parameterised tests check the fallback
  // against the same contract as QtTimerFactory.
  std::unique_ptr<OneShotTimer> CreateTimer(std::chrono::milliseconds interval,
                                            std::function<void()> onExpiry) override {
    return CreateQtTimer(interval, std::move(onExpiry));
  }
};

class QtTimerFactoryTest : public ::testing::TestWithParam<bool> {
 protected:
  // A true parameter selects the fallback and false the platform factory; the cast gives both
  // branches of the conditional one type.
  TimerFactory& factory() { return GetParam() ? static_cast<TimerFactory&>(fallback_) : platform_; }

 private:
  QtTimerFactory platform_;
  FallbackFactory fallback_;
};

INSTANTIATE_TEST_SUITE_P(Timers, QtTimerFactoryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names each instance after its parameter, so a failure reads as
                           // Platform or QTimer.
                           return info.param ? "QTimer" : "Platform";
                         });

TEST_P(QtTimerFactoryTest, ExpiresOnceAndCanBeStartedAgainFromItsExpiry) {
  TimerFactory& timers = factory();
  int expiries = 0;
  // Declared before CreateTimer so the expiry lambda can capture it by reference and restart the
  // very timer that called it.
  std::unique_ptr<OneShotTimer> timer;
  timer = timers.CreateTimer(1ms, [&] {
    if (++expiries == 1) {
      // Inside its own expiry the timer already counts as stopped, so this Start arms a fresh
      // one-shot rather than being ignored as a start of a running timer.
      EXPECT_FALSE(timer->IsRunning());
      timer->Start();
    }
  });
  EXPECT_FALSE(timer->IsRunning()) << "created stopped";
  timer->Start();
  EXPECT_TRUE(timer->IsRunning());
  // Waits for the first expiry and the one it re-armed; nothing starts it a third time, so it ends
  // stopped.
  ASSERT_TRUE(RunEventLoopUntil([&] { return expiries == 2; }));
  EXPECT_FALSE(timer->IsRunning());
}

TEST_P(QtTimerFactoryTest, StartingARunningTimerKeepsItsCountdown) {
  TimerFactory& timers = factory();
  std::vector<char> order;
  auto first = timers.CreateTimer(30ms, [&] { order.push_back('a'); });
  auto second = timers.CreateTimer(30ms, [&] { order.push_back('b'); });
  first->Start();
  second->Start();
  first->Start();  // a restart would make it due after the second, which Qt then fires first
  ASSERT_TRUE(RunEventLoopUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
}

TEST_P(QtTimerFactoryTest, AStoppedOrDestroyedTimerNeverFires) {
  TimerFactory& timers = factory();
  bool stoppedFired = false;
  bool destroyedFired = false;
  bool witnessFired = false;
  auto stopped = timers.CreateTimer(1ms, [&] { stoppedFired = true; });
  auto destroyed = timers.CreateTimer(1ms, [&] { destroyedFired = true; });
  // The 20 ms witness is due well after the two 1 ms timers, so once it fires they have had every
  // chance to fire too.
  auto witness = timers.CreateTimer(20ms, [&] { witnessFired = true; });
  stopped->Start();
  destroyed->Start();
  witness->Start();
  stopped->Stop();
  stopped->Stop();  // stopping a stopped timer does nothing
  EXPECT_FALSE(stopped->IsRunning());
  // Destroying a running timer must take its pending expiry with it.
  destroyed.reset();
  ASSERT_TRUE(RunEventLoopUntil([&] { return witnessFired; }));
  EXPECT_FALSE(stoppedFired);
  EXPECT_FALSE(destroyedFired);
}

}  // namespace
}  // namespace quillbrook
