// run_follower.cpp: starting, stopping and reporting of a run's thread.
#include "process/run_follower.h"

#include <system_error>
#include <utility>

namespace quillbrook {

RunFollower::RunFollower(ErrorOutputHandler onErrorOutput, EndHandler onEnded)
    : onErrorOutput_(std::move(onErrorOutput)), onEnded_(std::move(onEnded)) {}

bool RunFollower::Start(std::function<void()> follow) {
  try {
    thread_ = std::thread(std::move(follow));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void RunFollower::Stop(const std::function<void()>& kill, const std::function<void()>& wake) {
  stopping_.store(true);
  if (kill) {
    kill();
  }
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
}

void RunFollower::ReportErrorOutput(std::string chunk) const {
  if (onErrorOutput_ && !stopping_.load()) {
    onErrorOutput_(std::move(chunk));
  }
}

void RunFollower::ReportEnd(RunEnd end) {
  if (endReported_ || !onEnded_ || stopping_.load()) {
    return;
  }
  endReported_ = true;
  onEnded_(std::move(end));
}

}  // namespace quillbrook
