// wait_until.h: how the tests that start processes wait for what another process or thread brings
// about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quillbrook::testing {

// Generous: the sanitizer builds and Wine start processes slowly, and a machine may be busy.
inline constexpr std::chrono::seconds kPatience{30};

// Waits for something another process or thread brings about, looking again every few ms.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quillbrook::testing
