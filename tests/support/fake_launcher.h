// fake_launcher.h: an avrdude launcher that starts nothing, records launches, raises events.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "flash/avrdude_launcher.h"

namespace quillbrook::testing {

class FakeAvrdudeLauncher : public AvrdudeLauncher {
 public:
  enum class Kind { kWithLog, kWithoutLog };
  struct Launch {
    Kind kind;
    std::vector<std::string> arguments;
    std::chrono::milliseconds at;

    bool operator==(const Launch&) const = default;
  };

  // now: the clock the moments are read from.
  FakeAvrdudeLauncher(LaunchEvents events, std::function<std::chrono::milliseconds()> now)
      : events_(std::move(events)), now_(std::move(now)) {}

  // Each records the launch, ends the recorded run and, when `result` is kStarted, records `run`.
  // Nothing more happens until a test raises the run's events.
  LaunchResult LaunchWithLog(const std::vector<std::string>& arguments, RunId run) override;
  LaunchResult LaunchWithoutLog(const std::vector<std::string>& arguments, RunId run) override;
  void EndRun() override;
  // What `bytesMoved` says while a run is recorded; nullopt otherwise.
  std::optional<std::uint64_t> RunBytesMoved() override;

  // The recorded run; 0 when none was started or it was ended or has ended.
  RunId currentRun() const { return currentRun_; }
  // How many recorded runs were ended by us (a launch or EndRun), not by themselves.
  int endedRuns() const { return endedRuns_; }

  // Raise the reader thread's events for the current run on a thread of their own, as the reader
  // does, and wait for that thread to end.
  void EmitErrorOutputFromReaderThread(const std::string& chunk);
  void EmitRunEndFromReaderThread(RunEnd end);

  const std::vector<Launch>& launches() const { return launches_; }

  // What the next launches return.
  LaunchResult result = LaunchResult::kStarted;
  // The recorded run's byte counters, as the system would give them; unset: the system tells
  // nothing.
  std::function<std::optional<std::uint64_t>()> bytesMoved;

 private:
  LaunchResult Record(Kind kind, const std::vector<std::string>& arguments, RunId run);

  LaunchEvents events_;
  std::function<std::chrono::milliseconds()> now_;
  std::vector<Launch> launches_;
  RunId currentRun_ = 0;
  int endedRuns_ = 0;
};

// How a failing check shows a launch.
void PrintTo(const FakeAvrdudeLauncher::Launch& launch, std::ostream* out);

}  // namespace quillbrook::testing
