// avrdude_launcher_posix.h: the avrdude launcher on Linux: a terminal for the log, pipes without.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flash/avrdude_launcher.h"
#include "flash/hidden_run_posix.h"
#include "flash/log_run_posix.h"

namespace quillbrook {

// Call it from one thread only (the main thread); the events come on the runs' reader threads.
class PosixAvrdudeLauncher final : public AvrdudeLauncher {
 public:
  PosixAvrdudeLauncher(LaunchEnvironment environment, LaunchEvents events);
  ~PosixAvrdudeLauncher() override;

  PosixAvrdudeLauncher(const PosixAvrdudeLauncher&) = delete;
  PosixAvrdudeLauncher& operator=(const PosixAvrdudeLauncher&) = delete;

  LaunchResult LaunchWithLog(const std::vector<std::string>& arguments, RunId run) override;
  LaunchResult LaunchWithoutLog(const std::vector<std::string>& arguments, RunId run) override;
  void EndRun() override;

 private:
  const LaunchEnvironment environment_;
  const LaunchEvents events_;
  // The recorded run: at most one of the two at a time.
  std::unique_ptr<PosixHiddenRun> hiddenRun_;
  std::unique_ptr<PosixLogRun> logRun_;
};

}  // namespace quillbrook
