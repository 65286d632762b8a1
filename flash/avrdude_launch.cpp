// avrdude_launch.cpp: the steps every launch of avrdude takes before its start.
#include "flash/avrdude_launch.h"

#include <algorithm>

#include "flash/avrdude_command_line.h"
#include "process/program_lookup.h"

namespace quillbrook {

namespace {

bool AnyHoldsNul(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return word.find('\0') != std::string::npos; });
}

}  // namespace

LaunchResult LaunchAvrdude(const LaunchEnvironment& environment,
                           const std::vector<std::string>& arguments,
                           const AvrdudeLaunchSteps& steps) {
  steps.endRun();
  const std::optional<std::string> avrdude =
      FindProgram(kAvrdudeProgramName, environment.programDirectory, environment.path);
  if (!avrdude) {
    return LaunchResult::kAvrdudeNotFound;
  }
  if (steps.findHelpers) {
    if (const std::optional<LaunchResult> missing = steps.findHelpers()) {
      return *missing;
    }
  }
  if (AnyHoldsNul(arguments)) {
    return LaunchResult::kInvalidArguments;
  }
  return steps.start(*avrdude);
}

}  // namespace quillbrook
