// program_run_win.h: one run of a program on Windows: its process in a job, and the thread that
// follows it to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_handle_win.h"
#include "process/process_start_win.h"
#include "process/run_end.h"
#include "process/run_follower.h"

namespace quillbrook {

// A program started in a job of its own (see StartProcessInJob), followed by one thread that
// blocks in WaitForMultipleObjects on the process, a wake-up and, when hidden, the overlapped reads
// of its standard output and error output. Hidden, its standard streams are pipes: every chunk of
// error output goes to the handler, the standard output is thrown away. In a console of its own,
// what it prints stays in the console. Once the process has exited, whatever it left running in
// its job is killed (it could hold the port, and the pipes open); when both pipes are at their end
// the thread hands over the exit code, after every chunk, and ends, so an ended run costs no
// thread. The pipes and the thread belong to this run alone, so nothing of one run can reach the
// next.
class WindowsProgramRun {
 public:
  using ErrorOutputHandler = RunFollower::ErrorOutputHandler;
  using EndHandler = RunFollower::EndHandler;

  static constexpr std::size_t kChunkSize = 1024;

  // Starts `program` (a full path) with `arguments`. The handlers run on the run's thread; onEnded
  // is not called for a run that is ended by its destruction. Null when the pipes, the job, the
  // process or the thread could not be created; nothing is left running then.
  static std::unique_ptr<WindowsProgramRun> Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  ProcessWindow window,
                                                  ErrorOutputHandler onErrorOutput,
                                                  EndHandler onEnded);

  // Ends the run: kills everything in its job, wakes and joins the thread, and waits (a few seconds
  // at most) until the process has ended and let go of the port. Once it returns, no handler call
  // of this run is running or will follow; the handlers must therefore not wait for this thread.
  ~WindowsProgramRun();

  // The bytes the process has read and written so far, through any handle, from
  // GetProcessIoCounters (the read and write transfer counts; other operations, such as the
  // DeviceIoControl calls of a serial port, are left out); nullopt when the system does not tell.
  std::optional<std::uint64_t> BytesMoved() const;

  WindowsProgramRun(const WindowsProgramRun&) = delete;
  WindowsProgramRun& operator=(const WindowsProgramRun&) = delete;

 private:
  WindowsProgramRun(ErrorOutputHandler onErrorOutput, EndHandler onEnded);

  void Follow();

  UniqueHandle job_;
  UniqueHandle process_;
  // Our end of the child's standard input when hidden: kept open and never written, so avrdude
  // never sees end of input, as when nobody types into its console.
  UniqueHandle standardInput_;
  UniqueHandle standardOutput_;
  UniqueHandle errorOutput_;
  // Manual-reset events of the overlapped reads, as GetOverlappedResult requires.
  UniqueHandle standardOutputRead_;
  UniqueHandle errorOutputRead_;
  UniqueHandle wake_;  // tells the thread to stop

  RunFollower follower_;
};

}  // namespace quillbrook
