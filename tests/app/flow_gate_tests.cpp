// flow_gate_tests.cpp: reactions held during a run with log run afterwards, in order, and timers
// behind the gate keep their contract, on the virtual clock.
#include "app/flow_gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FlowGateTest, RunsAtOnceUnlessHeldAndThenReplaysInOrderOfArrival) {
  FlowGate gate;
  std::vector<std::string> ran;
  gate.Run([&] { ran.push_back("a"); });
  EXPECT_THAT(ran, ElementsAre("a"));

  gate.Hold();
  gate.Run([&] { ran.push_back("b"); });
  gate.Run([&] { ran.push_back("c"); });
  EXPECT_THAT(ran, ElementsAre("a"));
  gate.Release();
  EXPECT_THAT(ran, ElementsAre("a", "b", "c"));
  EXPECT_FALSE(gate.held());
}

TEST(FlowGateTest, AReplayedFlowThatHoldsAgainLeavesTheRestWaiting) {
  FlowGate gate;
  std::vector<std::string> ran;
  gate.Hold();
  gate.Run([&] {
    ran.push_back("starts another run");
    gate.Hold();
  });
  gate.Run([&] { ran.push_back("later"); });
  gate.Release();
  EXPECT_THAT(ran, ElementsAre("starts another run"));
  EXPECT_TRUE(gate.held());
  gate.Release();
  EXPECT_THAT(ran, ElementsAre("starts another run", "later"));
}

TEST(FlowGateTest, AFlowRaisedByAReplayedFlowRunsWithinItBeforeTheNextThatWaited) {
  FlowGate gate;
  std::vector<std::string> ran;
  gate.Hold();
  gate.Run([&] {
    ran.push_back("drop");
    gate.Run([&] { ran.push_back("its path taken"); });
    ran.push_back("drop done");
  });
  gate.Run([&] { ran.push_back("click"); });
  gate.Release();
  EXPECT_THAT(ran, ElementsAre("drop", "its path taken", "drop done", "click"));
}

TEST(GatedTimerTest, AnExpiryDuringAHoldRunsAtTheReleaseAndCountsAsRunningUntilThen) {
  testing::VirtualClock clock;
  FlowGate gate;
  GatedTimerFactory timers(clock, gate);
  std::vector<std::string> ran;
  const auto timer = timers.CreateTimer(2000ms, [&] { ran.push_back("expired"); });

  timer->Start();
  gate.Hold();
  clock.Advance(5000ms);
  EXPECT_THAT(ran, IsEmpty());
  EXPECT_TRUE(timer->IsRunning()) << "its expiry waits";
  timer->Start();  // a running timer is not restarted
  gate.Run([&] { ran.push_back("click"); });
  gate.Release();
  EXPECT_THAT(ran, ElementsAre("expired", "click"));
  EXPECT_FALSE(timer->IsRunning());
  clock.Advance(10000ms);
  EXPECT_THAT(ran, ElementsAre("expired", "click")) << "it fired once";
}

TEST(GatedTimerTest, AStoppedOrDestroyedTimerNeverFiresFromTheLine) {
  testing::VirtualClock clock;
  FlowGate gate;
  GatedTimerFactory timers(clock, gate);
  int fired = 0;
  auto stopped = timers.CreateTimer(100ms, [&] { ++fired; });
  auto destroyed = timers.CreateTimer(100ms, [&] { ++fired; });
  auto restarted = timers.CreateTimer(100ms, [&] { fired += 10; });
  stopped->Start();
  destroyed->Start();
  restarted->Start();
  gate.Hold();
  clock.Advance(200ms);
  stopped->Stop();
  destroyed.reset();
  // Stopped and started again while its old expiry waits: only the new countdown counts.
  restarted->Stop();
  restarted->Start();
  gate.Release();
  EXPECT_EQ(fired, 0);
  clock.Advance(100ms);
  EXPECT_EQ(fired, 10);
}

}  // namespace
}  // namespace quillbrook
