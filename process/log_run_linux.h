// log_run_linux.h: one run of a program with its log in a terminal, followed from our side.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "process/run_end.h"
#include "process/run_follower.h"

namespace quillbrook {

// Starts a terminal that runs the log runner (our own program in its private mode, see
// log_runner_linux.h) and follows the run through a socket in a private directory, not through
// the terminal's process: many terminals return at once because a server of theirs opens the
// window. A reader thread blocks in poll() on the socket, the terminal's exit and a wake-up; it
// hands over avrdude's error output as it comes and then how avrdude ended. It also reaps the
// terminal, whenever that ends.
class LinuxLogRun {
 public:
  using ErrorOutputHandler = RunFollower::ErrorOutputHandler;
  using EndHandler = RunFollower::EndHandler;

  // A runner that has not called back by then is taken to have never started.
  static constexpr std::chrono::seconds kConnectTime{20};

  // terminalArgv: the terminal and what makes it run `runner <socket> <avrdude> <arguments>`,
  // built by the caller around the socket path given to it. Null when the socket, the terminal
  // or the reader could not be created; nothing is left running then.
  static std::unique_ptr<LinuxLogRun> Start(
      const std::function<std::vector<std::string>(const std::string& socketPath)>& terminalArgv,
      ErrorOutputHandler onErrorOutput, EndHandler onEnded);

  // Ends the run: the runner learns of it by its socket closing and kills avrdude; a terminal that
  // is still our child is killed. Once it returns, no handler call of this run is running or will
  // follow; the handlers must therefore not wait for this thread.
  ~LinuxLogRun();

  LinuxLogRun(const LinuxLogRun&) = delete;
  LinuxLogRun& operator=(const LinuxLogRun&) = delete;

 private:
  LinuxLogRun(ErrorOutputHandler onErrorOutput, EndHandler onEnded);

  void Follow();
  void FollowRunner();
  void AwaitTerminal();
  void ReapTerminal();

  std::string directory_;  // private (0700), holds the socket; removed at the end
  std::string socketPath_;
  UniqueFd listener_;
  UniqueFd wake_;  // eventfd that tells the reader to stop
  pid_t terminal_ = -1;
  UniqueFd terminalExit_;  // pidfd of the terminal

  std::mutex reapMutex_;
  bool terminalReaped_ = false;  // guarded by reapMutex_

  RunFollower reader_;
};

}  // namespace quillbrook
