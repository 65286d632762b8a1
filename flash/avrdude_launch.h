// avrdude_launch.h: what every launch of avrdude does, on every platform, before it starts a run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flash/avrdude_launcher.h"

namespace quillbrook {

// The parts of a launch that differ by platform and by log.
struct AvrdudeLaunchSteps {
  // Ends the recorded run.
  std::function<void()> endRun;
  // Looks up what this way of running needs besides avrdude (the log's terminal on Linux): why
  // nothing can start, or nullopt when all is there. Empty when avrdude is all it needs.
  std::function<std::optional<LaunchResult>()> findHelpers;
  // Starts the run on avrdude's full path; its result is the launch's.
  std::function<LaunchResult(const std::string& avrdude)> start;
};

// The launch, in this order: the recorded run ends, even when nothing starts then, since only one
// avrdude may hold the port; avrdude is looked up; then the helpers; an argument that holds a NUL,
// which no program can receive, is refused; only then the run starts.
LaunchResult LaunchAvrdude(const LaunchEnvironment& environment,
                           const std::vector<std::string>& arguments,
                           const AvrdudeLaunchSteps& steps);

// An event of the launcher as a run's handler: the run's id goes with every call.
template <typename Value>
std::function<void(Value)> Tagged(const std::function<void(RunId, Value)>& event, RunId run) {
  if (!event) {
    return {};
  }
  return [event, run](Value value) { event(run, std::move(value)); };
}

}  // namespace quillbrook
