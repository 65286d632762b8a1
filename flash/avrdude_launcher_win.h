// avrdude_launcher_win.h: the avrdude launcher on Windows: a console of its own for the log, pipes
// without.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flash/avrdude_launcher.h"
#include "process/program_run_win.h"

namespace quillbrook {

// Call it from one thread only (the main thread); the events come on the runs' threads. Windows has
// no terminal emulator to choose and needs no log runner: the environment's terminal and logRunner
// are not used. With log, avrdude's error output stays in its console, so only the run's end is
// reported.
class WindowsAvrdudeLauncher final : public AvrdudeLauncher {
 public:
  WindowsAvrdudeLauncher(LaunchEnvironment environment, LaunchEvents events);
  ~WindowsAvrdudeLauncher() override;

  WindowsAvrdudeLauncher(const WindowsAvrdudeLauncher&) = delete;
  WindowsAvrdudeLauncher& operator=(const WindowsAvrdudeLauncher&) = delete;

  LaunchResult LaunchWithLog(const std::vector<std::string>& arguments, RunId run) override;
  LaunchResult LaunchWithoutLog(const std::vector<std::string>& arguments, RunId run) override;
  void EndRun() override;
  std::optional<std::uint64_t> RunBytesMoved() override;

 private:
  LaunchResult Launch(const std::vector<std::string>& arguments, RunId run, ProcessWindow window);

  const LaunchEnvironment environment_;
  const LaunchEvents events_;
  std::unique_ptr<WindowsProgramRun> run_;  // the recorded run
  bool runHidden_ = false;
};

}  // namespace quillbrook
