// run_follower.h: the thread that follows a started program to its end, its reports, and its stop.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "process/run_end.h"

namespace quillbrook {

// The shape every run shares, whatever it starts and however it follows it: one thread that hands
// over the program's error output as it comes and then how the program ended, and a stop that ends
// the program, wakes and joins that thread. Once the stop has begun nothing more is reported, so
// that the effects of our own kill never read as the program's end; the end is reported once at
// most. The owner stops it before anything the thread uses goes.
class RunFollower {
 public:
  using ErrorOutputHandler = std::function<void(std::string chunk)>;
  // How the program ended; never raised for a run that we ended.
  using EndHandler = std::function<void(RunEnd end)>;

  RunFollower(ErrorOutputHandler onErrorOutput, EndHandler onEnded);

  RunFollower(const RunFollower&) = delete;
  RunFollower& operator=(const RunFollower&) = delete;

  // Starts `follow` on the thread; false when the system could not create one.
  bool Start(std::function<void()> follow);

  // In this order: no report from here on; `kill` ends the program (empty: the thread's own wake-up
  // ends it), so that the thread takes the kill's effects for ours; the thread, if it runs, is
  // woken by `wake` and joined. Once it returns, no handler call is running or will follow; the
  // handlers must therefore not wait for the thread that stops the run.
  void Stop(const std::function<void()>& kill, const std::function<void()>& wake);

  // On the thread: a chunk of error output, and the end.
  void ReportErrorOutput(std::string chunk) const;
  void ReportEnd(RunEnd end);

 private:
  const ErrorOutputHandler onErrorOutput_;
  const EndHandler onEnded_;
  std::atomic<bool> stopping_{false};
  bool endReported_ = false;  // the thread's alone
  std::thread thread_;
};

}  // namespace quillbrook
