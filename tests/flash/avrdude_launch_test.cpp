// avrdude_launch_test.cpp: the steps every launch shares, in their order: the recorded run ends,
// avrdude is looked up, then the helpers, arguments with a NUL are refused, and only then the run
// starts.
#include "flash/avrdude_launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/process/file_fixtures.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

struct LaunchCase {
  const char* name;
  bool avrdudeThere;
  std::optional<LaunchResult> helperRefusal;  // nullopt: the helpers are found
  std::string argument;                       // after "-v"
  LaunchResult startGives;                    // what the start says, when it runs
  LaunchResult expected;
  std::string steps;  // in the order they ran
};

void PrintTo(const LaunchCase& launch, std::ostream* out) {
  *out << launch.name;
}

class AvrdudeLaunchTest : public ::testing::TestWithParam<LaunchCase> {
 protected:
  // avrdude as the lookup of this platform finds it in the program directory.
  std::string PlaceAvrdude() {
#ifdef _WIN32
    const fs::path path = fs::path(own_) / "avrdude.exe";
#else
    const fs::path path = fs::path(own_) / "avrdude";
#endif
    testing::WriteFile(path, "#!/bin/sh\n", fs::perms::owner_all);
    return path.string();
  }

  testing::TempDir root_;
  const std::string own_ = root_.MakeDirectory("own");
};

TEST_P(AvrdudeLaunchTest, TakesTheStepsInOrderAndStopsAtTheFirstThatFails) {
  const LaunchCase& launch = GetParam();
  const std::string avrdude = launch.avrdudeThere ? PlaceAvrdude() : "";
  std::string steps;
  std::string startedWith;
  AvrdudeLaunchSteps launchSteps;
  launchSteps.endRun = [&] { steps += "end run;"; };
  launchSteps.findHelpers = [&] {
    steps += " find helpers;";
    return launch.helperRefusal;
  };
  launchSteps.start = [&](const std::string& program) {
    steps += " start;";
    startedWith = program;
    return launch.startGives;
  };
  // An empty search path: only the program directory holds programs.
  EXPECT_EQ(
      LaunchAvrdude(LaunchEnvironment{own_, "", "", ""}, {"-v", launch.argument}, launchSteps),
      launch.expected);
  EXPECT_EQ(steps, launch.steps);
  // The path as the lookup gives it, whichever separator it uses.
  EXPECT_EQ(fs::path(startedWith), fs::path(launch.steps.ends_with("start;") ? avrdude : ""));
}

constexpr auto kStarted = LaunchResult::kStarted;
constexpr auto kAllSteps = "end run; find helpers; start;";

const std::vector<LaunchCase> kCases{
    {"Starts", true, std::nullopt, "", kStarted, kStarted, kAllSteps},
    {"StartFailurePassesThrough", true, std::nullopt, "-q", LaunchResult::kStartFailed,
     LaunchResult::kStartFailed, kAllSteps},
    {"NoAvrdudeEndsTheRunAnyway", false, std::nullopt, "-q", kStarted,
     LaunchResult::kAvrdudeNotFound, "end run;"},
    {"NoAvrdudeGoesBeforeANul", false, std::nullopt, "a\0b"s, kStarted,
     LaunchResult::kAvrdudeNotFound, "end run;"},
    {"MissingHelpersGoBeforeANul", true, LaunchResult::kTerminalNotFound, "a\0b"s, kStarted,
     LaunchResult::kTerminalNotFound, "end run; find helpers;"},
    {"ANulAnywhereStartsNothing", true, std::nullopt, "\0"s, kStarted,
     LaunchResult::kInvalidArguments, "end run; find helpers;"},
};

INSTANTIATE_TEST_SUITE_P(Steps, AvrdudeLaunchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillbrook
