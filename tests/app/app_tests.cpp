// app_tests.cpp: the command line's one meaning and the fixed order of the start-up sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_options.h"
#include "app/start_up.h"

namespace quillbrook {
namespace {

TEST(CommandLine, OnlyAnExactFirstArgumentAsksForTheInfoBox) {
  struct Case {
    std::vector<const char*> args;
    bool infoBox;
  };
  const Case cases[] = {
      {{"/ih"}, true},    {{"\"/ih\""}, true},      {{"/ih", "more"}, true}, {{}, false},
      {{"/IH"}, false},   {{"-ih"}, false},         {{"/ihx"}, false},       {{"x", "/ih"}, false},
      {{"\"/ih"}, false}, {{"\"\"/ih\"\""}, false}, {{""}, false},           {{"\""}, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"quillbrook"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    EXPECT_EQ(AsksForInfoBox(static_cast<int>(argv.size()) - 1, argv.data()), c.infoBox)
        << (c.args.empty() ? "(none)" : c.args.front());
  }
}

TEST(CommandLine, HelpAndVersionAreToldApartFromQtsOptionsAndEverythingElseStarts) {
  using Kind = CommandLineRequest::Kind;
  using Ignored = std::vector<std::string>;
  struct Case {
    std::vector<const char*> args;
    CommandLineRequest request;
  };
  const Case cases[] = {
      {{}, {Kind::kStart, {}}},
      {{"/ih", "--help"}, {Kind::kInfoBox, {}}},
      {{"--help"}, {Kind::kHelp, {}}},
      {{"--version"}, {Kind::kVersion, {}}},
      {{"blink.hex", "--version"}, {Kind::kVersion, {}}},  // not an option: passed over
      {{"--version", "--bogus"}, {Kind::kVersion, {}}},    // the first request counts
      {{"--bogus", "--help"}, {Kind::kHelp, {}}},          // an unknown option asks for nothing
      // An option we do not know starts the panel all the same; each is named once, in order.
      {{"--help=yes"}, {Kind::kStart, Ignored{"--help=yes"}}},
      {{"-ih"}, {Kind::kStart, Ignored{"-ih"}}},
      {{"-h"}, {Kind::kStart, Ignored{"-h"}}},
      {{"-v", "blink.hex", "--bogus"}, {Kind::kStart, Ignored{"-v", "--bogus"}}},
      {{"-x", "-platform", "xcb"}, {Kind::kStart, Ignored{"-x"}, true}},
      {{"/IH", "-"}, {Kind::kStart, {}}},
      {{"-platform", "xcb"}, {Kind::kStart, {}, true}},
      {{"-platform", "--help"},
       {Kind::kStart, {}, true}},  // the platform's value, however it looks
      {{"--platform", "offscreen", "-reverse"}, {Kind::kStart, {}, true}},
      {{"-platform=wayland"}, {Kind::kStart, {}, true}},
      {{"-style=fusion", "--version"}, {Kind::kVersion, {}}},
      {{"-platformtheme"}, {Kind::kStart, {}}},  // a value missing at the end: Qt's to judge
      {{"--", "--bogus"}, {Kind::kStart, {}}},
      {{"-", "/IH", "x", "/ih"}, {Kind::kStart, {}}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"quillbrook"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    std::string shown;
    for (const char* arg : c.args) {
      shown += std::string(arg) + " ";
    }
    const CommandLineRequest request =
        ReadCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(request.kind, c.request.kind) << "arguments: " << shown;
    EXPECT_EQ(request.ignoredOptions, c.request.ignoredOptions) << "arguments: " << shown;
    EXPECT_EQ(request.choosesPlatform, c.request.choosesPlatform) << "arguments: " << shown;
  }
}

TEST(CommandLine, TheUsageNamesTheProgramAndEveryOption) {
  const std::string usage = UsageText("qb");
  EXPECT_EQ(usage.rfind("Usage: qb [OPTION]\n", 0), 0u) << usage;
  for (const char* option : {"/ih", "--help", "--version", "-platform"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(IgnoredOptionLine("qb", "-ih"), "qb: ignoring unknown option '-ih'\n");
}

TEST(StartUp, RunsEveryStepOnceInItsFixedOrderAndSkipsMissingOnes) {
  std::vector<std::string> ran;
  auto record = [&ran](const char* name) { return [&ran, name] { ran.emplace_back(name); }; };
  StartUpSteps steps;
  steps.startSettingsWatch = record("settings watch");
  steps.applyOverlay = record("overlay");
  steps.startCollapseTimer = record("collapse timer");
  steps.applyAutoMode = record("auto");
  steps.applyLogMode = record("log");
  steps.loadHexPath = record("hex path");
  steps.showNoChanges = record("no changes");
  steps.loadTypeList = record("types");
  // The port scan is left out, as a part not yet built would leave it.
  StartUp(steps);
  EXPECT_EQ(ran, (std::vector<std::string>{"types", "no changes", "hex path", "log", "auto",
                                           "collapse timer", "overlay", "settings watch"}));
}

}  // namespace
}  // namespace quillbrook
