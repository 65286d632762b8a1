// scratch_files.cpp: the waits of the watch tests, the same on every platform.
#include "tests/watch/scratch_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace quillbrook::testing {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return condition();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::size_t CountThreads() {
  static const bool settled = [] {
    std::uint64_t id = 0;
    std::thread([&] { id = CurrentThreadId(); }).join();
    return WaitFor(
        [&] {
          const std::vector<std::uint64_t> ids = ThreadIds();
          return std::find(ids.begin(), ids.end(), id) == ids.end();
        },
        std::chrono::seconds(20));
  }();
  if (!settled) {
    throw std::runtime_error("a joined thread stayed listed among the process's threads");
  }
  return ThreadIds().size();
}

Watchdog::Watchdog(std::chrono::milliseconds timeout, std::string message)
    : thread_([this, timeout, message = std::move(message)] {
        std::unique_lock lock(mutex_);
        if (!disarmed_.wait_for(lock, timeout, [this] { return done_; })) {
          std::fprintf(stderr, "watchdog: %s\n", message.c_str());
          std::abort();
        }
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  disarmed_.notify_all();
  thread_.join();
}

}  // namespace quillbrook::testing
