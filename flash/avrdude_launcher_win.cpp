// avrdude_launcher_win.cpp: the two ways of running avrdude on Windows, and their environment.
#include "flash/avrdude_launcher_win.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "flash/avrdude_launch.h"

namespace quillbrook {

namespace {

// The variable's value as UTF-8; empty when it is unset.
std::string EnvironmentVariable(const wchar_t* name) {
  std::wstring value;
  // The value may change between the calls: asked again until it fits.
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  while (size > value.size()) {
    value.resize(size);
    size = ::GetEnvironmentVariableW(name, value.data(), size);
  }
  value.resize(size);
  return Utf8FromWide(value);
}

}  // namespace

LaunchEnvironment ReadLaunchEnvironment(std::string programDirectory, std::string logRunner) {
  LaunchEnvironment environment;
  environment.programDirectory = std::move(programDirectory);
  // Windows has no default search path for an unset PATH: the program directory alone is searched.
  environment.path = EnvironmentVariable(L"PATH");
  environment.logRunner = std::move(logRunner);
  return environment;
}

WindowsAvrdudeLauncher::WindowsAvrdudeLauncher(LaunchEnvironment environment, LaunchEvents events)
    : environment_(std::move(environment)), events_(std::move(events)) {}

// A hanging avrdude must not outlive the launcher (the job would kill it only when we end).
WindowsAvrdudeLauncher::~WindowsAvrdudeLauncher() {
  EndRun();
}

void WindowsAvrdudeLauncher::EndRun() {
  run_.reset();
}

LaunchResult WindowsAvrdudeLauncher::LaunchWithLog(const std::vector<std::string>& arguments,
                                                   RunId run) {
  return Launch(arguments, run, ProcessWindow::kOwnConsole);
}

LaunchResult WindowsAvrdudeLauncher::LaunchWithoutLog(const std::vector<std::string>& arguments,
                                                      RunId run) {
  return Launch(arguments, run, ProcessWindow::kHidden);
}

LaunchResult WindowsAvrdudeLauncher::Launch(const std::vector<std::string>& arguments, RunId run,
                                            ProcessWindow window) {
  const auto start = [&](const std::string& avrdude) {
    runHidden_ = window == ProcessWindow::kHidden;
    run_ = WindowsProgramRun::Start(avrdude, arguments, window,
                                    Tagged(events_.errorOutputArrived, run),
                                    Tagged(events_.runEnded, run));
    return run_ ? LaunchResult::kStarted : LaunchResult::kStartFailed;
  };
  return LaunchAvrdude(environment_, arguments, {[this] { EndRun(); }, {}, start});
}

std::optional<std::uint64_t> WindowsAvrdudeLauncher::RunBytesMoved() {
  return run_ && runHidden_ ? run_->BytesMoved() : std::nullopt;
}

std::unique_ptr<AvrdudeLauncher> CreateAvrdudeLauncher(LaunchEnvironment environment,
                                                       LaunchEvents events) {
  return std::make_unique<WindowsAvrdudeLauncher>(std::move(environment), std::move(events));
}

// Windows ends a process with an exit code, never a signal; a RunEnd from here never holds one.
std::string SignalName(int signal) {
  return std::to_string(signal);
}

}  // namespace quillbrook
