// avrdude_launcher.h: starts avrdude with a board type's arguments, its log on screen or hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process/run_end.h"

namespace quillbrook {

enum class LaunchResult {
  kStarted,           // avrdude (with log: the terminal that runs it) was started
  kAvrdudeNotFound,   // nothing was started
  kTerminalNotFound,  // with log only; nothing was started
  kInvalidArguments,  // an argument holds a NUL, which no program can receive; nothing started
  kStartFailed,       // pipes, process or reader could not be created; nothing is left running
};

// Names a run in its events; chosen by the caller, so that events of a run that was replaced
// meanwhile can be told from the current run's.
using RunId = std::uint64_t;

// Both raised on the run's reader thread; they must not wait for the launching thread, which
// joins the reader when it ends the run.
struct LaunchEvents {
  // A chunk of avrdude's error output (1 to 1024 bytes without log, up to 64 KiB with it). On
  // Windows the log's console keeps it: there, only runs without log raise this.
  std::function<void(RunId run, std::string chunk)> errorOutputArrived;
  // The run has ended by itself, after its last chunk of error output; never for a run that we
  // ended.
  std::function<void(RunId run, RunEnd end)> runEnded;
};

struct LaunchEnvironment {
  std::string programDirectory;  // searched first, for avrdude and the terminal alike
  std::string path;              // then the directories of this PATH value
  std::string terminal;          // the preferred terminal emulator ($TERMINAL); empty: none
  // The program that runs avrdude inside the terminal (our own, in its private mode).
  std::string logRunner;
};

// The environment of this process: PATH (the system's default search path when PATH is unset)
// and TERMINAL, with the given directory of our own program and the log runner.
LaunchEnvironment ReadLaunchEnvironment(std::string programDirectory, std::string logRunner);

// Runs avrdude with `arguments` (AvrdudeArguments), given to it directly, never to a shell.
// avrdude is looked up as a full path before anything starts; it inherits our environment and
// current directory. One run is recorded at a time: a launch ends the recorded run first (its
// process group is killed; on Windows its job object), even when it then cannot start, since only
// one avrdude may hold the port. Destroying the launcher ends the recorded run the same way. Every
// run reports its error output and its end through the events, tagged with `run`; a launch that
// starts nothing raises no event and says why in its result.
class AvrdudeLauncher {
 public:
  virtual ~AvrdudeLauncher() = default;

  // avrdude runs inside a terminal emulator (on Windows: a console of its own), so that its log is
  // on screen; the launch returns once the terminal is started. The end is avrdude's own, whenever
  // the terminal returns.
  virtual LaunchResult LaunchWithLog(const std::vector<std::string>& arguments, RunId run) = 0;

  // avrdude runs with its output on pipes; the standard output is thrown away.
  virtual LaunchResult LaunchWithoutLog(const std::vector<std::string>& arguments, RunId run) = 0;

  // Ends the recorded run, if any, as the next launch would; no event follows.
  virtual void EndRun() = 0;

  // The bytes the recorded run without log has read and written so far, through any descriptor
  // (the port, its pipes, files), as the system counts them: a run that moves bytes is working,
  // though it prints nothing. Failed reads move none, so an avrdude that spins on a port that went
  // away does not count as working. nullopt when no run without log is recorded or the system
  // does not tell.
  virtual std::optional<std::uint64_t> RunBytesMoved() = 0;
};

// The system's name of a signal that ended a run ("Killed" for 9); its number where the system has
// no name for it.
std::string SignalName(int signal);

// The launcher of this platform.
std::unique_ptr<AvrdudeLauncher> CreateAvrdudeLauncher(LaunchEnvironment environment,
                                                       LaunchEvents events);

}  // namespace quillbrook
