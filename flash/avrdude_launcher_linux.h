// avrdude_launcher_linux.h: the avrdude launcher on Linux: a terminal for the log, pipes without.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flash/avrdude_launcher.h"
#include "process/hidden_run_linux.h"
#include "process/log_run_linux.h"

namespace quillbrook {

// Call it from one thread only (the main thread); the events come on the runs' reader threads.
class LinuxAvrdudeLauncher final : public AvrdudeLauncher {
 public:
  LinuxAvrdudeLauncher(LaunchEnvironment environment, LaunchEvents events);
  ~LinuxAvrdudeLauncher() override;

  LinuxAvrdudeLauncher(const LinuxAvrdudeLauncher&) = delete;
  LinuxAvrdudeLauncher& operator=(const LinuxAvrdudeLauncher&) = delete;

  LaunchResult LaunchWithLog(const std::vector<std::string>& arguments, RunId run) override;
  LaunchResult LaunchWithoutLog(const std::vector<std::string>& arguments, RunId run) override;
  void EndRun() override;
  std::optional<std::uint64_t> RunBytesMoved() override;

 private:
  const LaunchEnvironment environment_;
  const LaunchEvents events_;
  // The recorded run: at most one of the two at a time.
  std::unique_ptr<LinuxHiddenRun> hiddenRun_;
  std::unique_ptr<LinuxLogRun> logRun_;
};

}  // namespace quillbrook
