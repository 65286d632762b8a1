// new_port_wait_tests.cpp: the wait for a new serial port, its looks and its polling, on the
// virtual clock and the test's own port list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ports/new_port_wait.h"
#include "tests/support/fake_serial_ports.h"
#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// The fake's ports, with the time of each listing: every look the wait makes is one listing.
class ListingClock : public SerialPortSource {
 public:
  ListingClock(SerialPortSource& ports, const testing::VirtualClock& clock)
      : ports_(ports), clock_(clock) {}

  std::vector<SerialPort> ListSerialPorts() override {
    listedAt.push_back(clock_.Now());
    return ports_.ListSerialPorts();
  }

  std::vector<milliseconds> listedAt;

 private:
  SerialPortSource& ports_;
  const testing::VirtualClock& clock_;
};

enum class Action { kNone, kBegin, kBeginPolling, kLook, kEnd };

struct Step {
  milliseconds at;
  // The system's ports from this moment on; unchanged when absent.
  std::optional<std::set<std::string>> ports;
  Action action = Action::kNone;
};

struct Report {
  milliseconds at;
  std::string port;

  bool operator==(const Report&) const = default;
};

void PrintTo(const Report& report, std::ostream* out) {
  *out << report.port << " at " << report.at.count() << " ms";
}

struct Case {
  const char* what;
  std::set<std::string> ports;
  std::vector<Step> steps;
  milliseconds until;
  std::vector<Report> reports;
  std::vector<milliseconds> listedAt;
  bool waitingAtEnd;
};

std::vector<milliseconds> Every250MsFrom(milliseconds first, milliseconds last) {
  std::vector<milliseconds> times;
  for (milliseconds t = first; t <= last; t += NewPortWait::kPollInterval) {
    times.push_back(t);
  }
  return times;
}

TEST(NewPortWait, ReportsOnceTheFirstPortThatWasNotThereWhenTheWaitBegan) {
  const std::set<std::string> none;
  const Case cases[] = {
      {"a new port, found by the monitor's look",
       {"/dev/ttyACM0", "/dev/ttyS0"},
       {{0ms, {}, Action::kBegin},
        {50ms, {}, Action::kLook},
        {100ms, {{"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS0"}}, Action::kLook},
        {200ms, {}, Action::kLook}},
       1000ms,
       {{100ms, "/dev/ttyACM1"}},
       {0ms, 50ms, 100ms},
       false},
      {"the board's own name back after a look saw it gone",
       {"/dev/ttyACM0"},
       {{0ms, {}, Action::kBegin},
        {100ms, none, Action::kLook},
        {300ms, {{"/dev/ttyACM0"}}, Action::kLook}},
       1000ms,
       {{300ms, "/dev/ttyACM0"}},
       {0ms, 100ms, 300ms},
       false},
      {"gone and back between two looks: the same port",
       {"/dev/ttyACM0"},
       {{0ms, {}, Action::kBegin},
        {100ms, none},
        {200ms, {{"/dev/ttyACM0"}}, Action::kLook},
        {900ms, {}, Action::kLook}},
       1000ms,
       {},
       {0ms, 200ms, 900ms},
       true},
      {"a port gone for good is no arrival",
       {"COM3", "COM4"},
       {{0ms, {}, Action::kBeginPolling}, {600ms, {{"COM4"}}}},
       3000ms,
       {},
       Every250MsFrom(0ms, 3000ms),
       true},
      {"two new ports: the first in list order, not in the system's order",
       {"/dev/ttyS0"},
       {{0ms, {}, Action::kBeginPolling},
        {300ms, {{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM3"}}}},
       2000ms,
       {{500ms, "/dev/ttyACM3"}},
       {0ms, 250ms, 500ms},
       false},
      {"three new COM ports: by number, not by name",
       {"COM1"},
       {{0ms, {}, Action::kBeginPolling}, {260ms, {{"COM1", "COM12", "COM45", "COM4"}}}},
       2000ms,
       {{500ms, "COM4"}},
       {0ms, 250ms, 500ms},
       false},
      {"a polled COM port gone and back",
       {"COM5"},
       {{0ms, {}, Action::kBeginPolling}, {100ms, none}, {400ms, {{"COM5"}}}},
       2000ms,
       {{500ms, "COM5"}},
       {0ms, 250ms, 500ms},
       false},
      {"End stops the polling, and a port after it is not reported",
       {"COM3"},
       {{0ms, {}, Action::kBeginPolling},
        {600ms, {}, Action::kEnd},
        {700ms, {{"COM3", "COM7"}}, Action::kLook}},
       3000ms,
       {},
       {0ms, 250ms, 500ms},
       false},
      {"the monitor's look between polls ends the polling",
       {"/dev/ttyACM0"},
       {{0ms, {}, Action::kBeginPolling},
        {400ms, {{"/dev/ttyACM0", "/dev/ttyACM1"}}, Action::kLook}},
       3000ms,
       {{400ms, "/dev/ttyACM1"}},
       {0ms, 250ms, 400ms},
       false},
      {"without polling, no look but the monitor's",
       {"/dev/ttyACM0"},
       {{0ms, {}, Action::kBegin}, {1000ms, {{"/dev/ttyACM0", "/dev/ttyACM1"}}}},
       20000ms,
       {},
       {0ms},
       true},
      {"idle before the wait: a look lists nothing and nothing polls",
       {"COM3"},
       {{0ms, {}, Action::kLook},
        {100ms, {{"COM3", "COM4"}}, Action::kLook},
        {5000ms, {}, Action::kBeginPolling},
        {5100ms, {{"COM3", "COM4", "COM6"}}}},
       6000ms,
       {{5250ms, "COM6"}},
       {5000ms, 5250ms},
       false},
      {"a wait begun anew notes the ports of then and polls only if asked",
       {"/dev/ttyACM0"},
       {{0ms, {}, Action::kBeginPolling},
        {100ms, {{"/dev/ttyACM0", "/dev/ttyACM1"}}, Action::kBegin},
        {1000ms, {}, Action::kLook},
        {1100ms, {{"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyACM2"}}, Action::kLook}},
       3000ms,
       {{1100ms, "/dev/ttyACM2"}},
       {0ms, 100ms, 1000ms, 1100ms},
       false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> ports = c.ports;
    testing::FakeSerialPortSource system(ports);
    testing::VirtualClock clock;
    ListingClock source(system, clock);
    NewPortWait wait(source, clock);
    std::vector<Report> reports;
    const auto arrived = [&](const std::string& port) { reports.push_back({clock.Now(), port}); };

    EXPECT_FALSE(wait.waiting());
    for (const Step& step : c.steps) {
      clock.Advance(step.at - clock.Now());
      if (step.ports) {
        ports = *step.ports;
      }
      switch (step.action) {
        case Action::kNone:
          break;
        case Action::kBegin:
        case Action::kBeginPolling:
          wait.Begin(step.action == Action::kBeginPolling, arrived);
          EXPECT_TRUE(wait.waiting());
          break;
        case Action::kLook:
          wait.Look();
          break;
        case Action::kEnd:
          wait.End();
          EXPECT_FALSE(wait.waiting());
          break;
      }
    }
    clock.Advance(c.until - clock.Now());

    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(source.listedAt, c.listedAt);
    EXPECT_EQ(wait.waiting(), c.waitingAtEnd);
  }
}

// The owner's sequence goes on from the report: the next wait, or the end of the wait's owner.
TEST(NewPortWait, AReportMayBeginTheNextWaitOrEndTheWaitItself) {
  std::set<std::string> ports{"COM3"};
  testing::FakeSerialPortSource source(ports);
  testing::VirtualClock clock;
  std::vector<std::string> reports;

  NewPortWait wait(source, clock);
  wait.Begin(true, [&](const std::string& port) {
    reports.push_back(port);
    wait.Begin(true, [&](const std::string& next) { reports.push_back(next); });
  });
  ports.insert("COM4");
  clock.Advance(250ms);
  EXPECT_THAT(reports, ::testing::ElementsAre("COM4"));
  EXPECT_TRUE(wait.waiting());
  ports.insert("COM5");
  clock.Advance(249ms);
  EXPECT_THAT(reports, ::testing::ElementsAre("COM4"));
  clock.Advance(1ms);
  EXPECT_THAT(reports, ::testing::ElementsAre("COM4", "COM5"));
  EXPECT_FALSE(wait.waiting());

  // Under AddressSanitizer, a touch of the ended wait after its report shows as a use after free.
  auto owned = std::make_unique<NewPortWait>(source, clock);
  owned->Begin(true, [&](const std::string& port) {
    reports.push_back(port);
    owned.reset();
  });
  ports.insert("COM6");
  clock.Advance(250ms);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(reports.back(), "COM6");
}

}  // namespace
}  // namespace quillbrook
