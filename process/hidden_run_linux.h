// hidden_run_linux.h: one run of a program without log: its process, its pipes and its reader.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "process/pipe_linux.h"
#include "process/run_end.h"
#include "process/run_follower.h"

namespace quillbrook {

// A program started with its standard streams on pipes, in a process group of its own, watched by
// a reader thread. The reader blocks in poll() on the error output, the standard output, the
// process's exit and a wake-up; it hands every chunk of error output to the handler, throws the
// standard output away and reaps the process as soon as it exits. It ends by itself once both
// pipes are at end-of-file and the process is reaped, so an idle run costs no thread and no CPU;
// its last act then is to hand over how the process ended, after every chunk of its output.
// The pipes and the reader belong to this run alone, so nothing of one run can reach the next.
class LinuxHiddenRun {
 public:
  using ErrorOutputHandler = RunFollower::ErrorOutputHandler;
  // How the process ended, from its wait status.
  using EndHandler = RunFollower::EndHandler;

  static constexpr std::size_t kChunkSize = 1024;

  // Starts argv (argv[0] a full path). The handlers run on the reader thread; onEnded is not called
  // for a run that is ended by its destruction. Null when the pipes, the process or the reader
  // could not be created; nothing is left running then.
  static std::unique_ptr<LinuxHiddenRun> Start(const std::vector<std::string>& argv,
                                               ErrorOutputHandler onErrorOutput,
                                               EndHandler onEnded);

  // Ends the run: kills the process group unless the process was reaped already, wakes and joins
  // the reader, reaps the process and closes the pipes. Once it returns, no handler call of this
  // run is running or will follow. The handler must therefore not wait for this thread.
  ~LinuxHiddenRun();

  // What the process and whatever it started have read and written so far
  // (BytesMovedByProcessTree); nullopt once it has been reaped.
  std::optional<std::uint64_t> BytesMoved();

  LinuxHiddenRun(const LinuxHiddenRun&) = delete;
  LinuxHiddenRun& operator=(const LinuxHiddenRun&) = delete;

 private:
  LinuxHiddenRun(pid_t pid, ErrorOutputHandler onErrorOutput, EndHandler onEnded);

  void ReadOutput();
  void Kill();
  void Reap();

  const pid_t pid_;
  // Our end of the child's standard input: kept open and never written, so avrdude never sees
  // end of input, as when nobody types into its console.
  UniqueFd standardInput_;
  UniqueFd standardOutput_;
  UniqueFd errorOutput_;
  UniqueFd exitNotice_;  // pidfd: readable once the process has exited
  UniqueFd wake_;        // eventfd that tells the reader to stop

  // Once the process is reaped its pid may be given to another process, which must never be
  // signalled: reaping and killing exclude each other.
  std::mutex reapMutex_;
  bool reaped_ = false;  // guarded by reapMutex_
  int waitStatus_ = 0;   // guarded by reapMutex_; valid once reaped_

  RunFollower reader_;
};

}  // namespace quillbrook
