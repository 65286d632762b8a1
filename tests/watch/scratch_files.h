// scratch_files.h: real files for the watch tests: a temporary directory, writes with a known
// number of modifications, and counts of the process's threads and open descriptors (handles on
// Windows). The writes and the counts are the platform's, in scratch_files_<platform>.cpp.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillbrook::testing {

// Creates the file, or empties it, and writes content in one write call. A new file gets exactly
// one modification; an existing non-empty one gets a second for the emptying.
bool WriteFile(const std::filesystem::path& file, std::string_view content);
// Adds content to an existing file in one write call: exactly one modification.
bool AppendOnce(const std::filesystem::path& file, std::string_view content);

// The threads of this process. The first thread a process creates may bring a helper thread of
// the runtime along (ThreadSanitizer's), so the first count creates and joins one, and waits
// until the system no longer lists it: a joined thread may stay listed for a moment, and a
// baseline counted then would be one too high for the rest of the test.
std::size_t CountThreads();
// The system's ids of this process's threads, and of the calling thread; in
// scratch_files_<platform>.cpp.
std::vector<std::uint64_t> ThreadIds();
std::uint64_t CurrentThreadId();
// The descriptors (on Windows the handles) this process holds open.
std::size_t CountOpenDescriptors();

// Checks condition until it holds or timeout passes, for conditions no one signals (a thread that
// has ended). Returns condition().
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Ends the process with message unless destroyed within timeout: turns a hang into a failure.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds timeout, std::string message);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable disarmed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace quillbrook::testing
