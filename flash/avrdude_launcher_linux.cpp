// avrdude_launcher_linux.cpp: the two ways of running avrdude on Linux, and their environment.
#include "flash/avrdude_launcher_linux.h"

#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "flash/avrdude_launch.h"
#include "process/log_run_protocol_linux.h"
#include "process/terminal_command_linux.h"

namespace quillbrook {

namespace {

// The search path a program gets from the system when PATH is unset, as execvp uses it.
std::string DefaultSearchPath() {
  const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);  // the terminating NUL
  return path;
}

}  // namespace

LaunchEnvironment ReadLaunchEnvironment(std::string programDirectory, std::string logRunner) {
  LaunchEnvironment environment;
  environment.programDirectory = std::move(programDirectory);
  environment.logRunner = std::move(logRunner);
  const char* path = ::getenv("PATH");
  environment.path = path != nullptr ? std::string(path) : DefaultSearchPath();
  if (const char* terminal = ::getenv("TERMINAL")) {
    environment.terminal = terminal;
  }
  return environment;
}

LinuxAvrdudeLauncher::LinuxAvrdudeLauncher(LaunchEnvironment environment, LaunchEvents events)
    : environment_(std::move(environment)), events_(std::move(events)) {}

// A hanging avrdude must not outlive the program.
LinuxAvrdudeLauncher::~LinuxAvrdudeLauncher() {
  EndRun();
}

void LinuxAvrdudeLauncher::EndRun() {
  hiddenRun_.reset();
  logRun_.reset();
}

LaunchResult LinuxAvrdudeLauncher::LaunchWithLog(const std::vector<std::string>& arguments,
                                                 RunId run) {
  std::optional<std::string> terminal;
  const auto findTerminal = [&]() -> std::optional<LaunchResult> {
    terminal = FindTerminalEmulator(environment_.terminal, environment_.programDirectory,
                                    environment_.path);
    return terminal ? std::nullopt : std::optional(LaunchResult::kTerminalNotFound);
  };
  const auto start = [&](const std::string& avrdude) {
    if (environment_.logRunner.empty()) {
      return LaunchResult::kStartFailed;
    }
    const auto terminalArgv = [&](const std::string& socketPath) {
      std::vector<std::string> command{environment_.logRunner, std::string(kLogRunSwitch),
                                       socketPath, avrdude};
      command.insert(command.end(), arguments.begin(), arguments.end());
      return TerminalCommand(*terminal, command);
    };
    logRun_ = LinuxLogRun::Start(terminalArgv, Tagged(events_.errorOutputArrived, run),
                                 Tagged(events_.runEnded, run));
    return logRun_ ? LaunchResult::kStarted : LaunchResult::kStartFailed;
  };
  return LaunchAvrdude(environment_, arguments, {[this] { EndRun(); }, findTerminal, start});
}

LaunchResult LinuxAvrdudeLauncher::LaunchWithoutLog(const std::vector<std::string>& arguments,
                                                    RunId run) {
  const auto start = [&](const std::string& avrdude) {
    std::vector<std::string> argv;
    if (!environment_.logRunner.empty()) {
      // Through our runner, which ends avrdude's whole process group with us, even when we are
      // killed outright.
      argv = {environment_.logRunner, std::string(kTiedToParentSwitch), std::to_string(::getpid())};
    }
    argv.push_back(avrdude);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    hiddenRun_ = LinuxHiddenRun::Start(argv, Tagged(events_.errorOutputArrived, run),
                                       Tagged(events_.runEnded, run));
    return hiddenRun_ ? LaunchResult::kStarted : LaunchResult::kStartFailed;
  };
  return LaunchAvrdude(environment_, arguments, {[this] { EndRun(); }, {}, start});
}

std::optional<std::uint64_t> LinuxAvrdudeLauncher::RunBytesMoved() {
  return hiddenRun_ ? hiddenRun_->BytesMoved() : std::nullopt;
}

std::unique_ptr<AvrdudeLauncher> CreateAvrdudeLauncher(LaunchEnvironment environment,
                                                       LaunchEvents events) {
  return std::make_unique<LinuxAvrdudeLauncher>(std::move(environment), std::move(events));
}

std::string SignalName(int signal) {
  const char* name = ::strsignal(signal);
  return name != nullptr ? std::string(name) : std::to_string(signal);
}

}  // namespace quillbrook
