// launch_event_recorder.h: what the launch tests of every platform wait for: a launcher's events,
// collected from its run's thread, and conditions that other processes bring about.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flash/avrdude_launcher.h"
#include "tests/process/wait_until.h"

namespace quillbrook::testing {

// Collects a launcher's events, from the reader thread and from the caller.
class LaunchEventRecorder {
 public:
  LaunchEvents Events() {
    return {[this](RunId run, std::string chunk) { Arrived(run, std::move(chunk)); },
            [this](RunId run, RunEnd end) { RunEnded(run, end); }};
  }

  // The error output received, once it is at least `size` bytes long or kPatience has passed.
  std::string WaitForErrorOutput(std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return errorOutput_.size() >= size; });
    return errorOutput_;
  }
  std::string ErrorOutput() const {
    const std::lock_guard lock(mutex_);
    return errorOutput_;
  }
  std::vector<std::size_t> ChunkSizes() const {
    const std::lock_guard lock(mutex_);
    return chunkSizes_;
  }
  // The ends of runs, with the run they were raised for and how much error output had arrived
  // before each.
  struct HiddenEnd {
    RunId run;
    RunEnd end;
    std::size_t outputBefore;
  };
  std::vector<HiddenEnd> WaitForHiddenEnds(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return hiddenEnds_.size() >= count; });
    return hiddenEnds_;
  }
  std::vector<HiddenEnd> HiddenEnds() const {
    const std::lock_guard lock(mutex_);
    return hiddenEnds_;
  }
  std::vector<RunId> ChunkRuns() const {
    const std::lock_guard lock(mutex_);
    return chunkRuns_;
  }

 private:
  void RunEnded(RunId run, RunEnd end) {
    const std::lock_guard lock(mutex_);
    hiddenEnds_.push_back(HiddenEnd{run, end, errorOutput_.size()});
    changed_.notify_all();
  }
  void Arrived(RunId run, std::string chunk) {
    const std::lock_guard lock(mutex_);
    chunkRuns_.push_back(run);
    chunkSizes_.push_back(chunk.size());
    errorOutput_ += chunk;
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string errorOutput_;
  std::vector<std::size_t> chunkSizes_;
  std::vector<RunId> chunkRuns_;
  std::vector<HiddenEnd> hiddenEnds_;
};

}  // namespace quillbrook::testing
