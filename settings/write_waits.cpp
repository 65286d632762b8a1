// write_waits.cpp: how long a write of the settings file waits, and how it waits.
#include "settings/write_waits.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>

namespace quillbrook {
namespace {

class SteadyClock final : public WaitClock {
 public:
  std::chrono::nanoseconds Now() const override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void Pause(std::chrono::nanoseconds span) override { std::this_thread::sleep_for(span); }
};

// The latest own versions, oldest overwritten first.
struct OwnVersions {
  std::mutex mutex;
  std::array<FileVersion, 8> versions{};
  std::size_t next = 0;
  std::size_t used = 0;
  FileVersion latest{};
  std::string latestText;
};

OwnVersions& Own() {
  static OwnVersions own;
  return own;
}

}  // namespace

WaitClock& SteadyWaitClock() {
  static SteadyClock clock;
  return clock;
}

bool RetryUntil(const std::function<bool()>& attempt, std::chrono::milliseconds limit,
                WaitClock& clock) {
  constexpr std::chrono::nanoseconds kLongestPause = std::chrono::milliseconds(50);
  const std::chrono::nanoseconds start = clock.Now();
  std::chrono::nanoseconds pause = std::chrono::milliseconds(1);
  for (;;) {
    if (attempt()) {
      return true;
    }
    const std::chrono::nanoseconds left = limit - (clock.Now() - start);
    if (left <= std::chrono::nanoseconds::zero()) {
      return false;
    }
    clock.Pause(std::min(pause, left));
    pause = std::min(pause * 2, kLongestPause);
  }
}

std::chrono::nanoseconds SettleWait(std::chrono::nanoseconds sinceLastWrite,
                                    std::chrono::nanoseconds waited) {
  const std::chrono::nanoseconds settle = kSettleTime;
  const std::chrono::nanoseconds left = kWaitLimit - waited;
  if (sinceLastWrite >= settle || sinceLastWrite < -settle ||
      left <= std::chrono::nanoseconds::zero()) {
    return std::chrono::nanoseconds::zero();
  }
  return std::min(settle - sinceLastWrite, left);
}

bool WaitUntilQuiet(const std::function<std::optional<FileLook>()>& look, WaitClock& clock) {
  std::chrono::nanoseconds waited{0};
  for (;;) {
    const std::optional<FileLook> now = look();
    if (!now) {
      return false;
    }
    if (IsOwnVersion(now->version)) {
      return true;
    }
    const std::chrono::nanoseconds wait = SettleWait(now->sinceLastWrite, waited);
    if (wait == std::chrono::nanoseconds::zero()) {
      return true;
    }
    const std::chrono::nanoseconds before = clock.Now();
    clock.Pause(wait);
    waited += std::max(clock.Now() - before, wait);
  }
}

void RememberOwnVersion(const FileVersion& version, std::string text) {
  OwnVersions& own = Own();
  const std::lock_guard<std::mutex> hold(own.mutex);
  own.latest = version;
  own.latestText = std::move(text);
  own.versions[own.next] = version;
  own.next = (own.next + 1) % own.versions.size();
  own.used = std::min(own.used + 1, own.versions.size());
}

bool IsOwnVersion(const FileVersion& version) {
  OwnVersions& own = Own();
  const std::lock_guard<std::mutex> hold(own.mutex);
  return std::find(own.versions.begin(),
                   own.versions.begin() + static_cast<std::ptrdiff_t>(own.used),
                   version) != own.versions.begin() + static_cast<std::ptrdiff_t>(own.used);
}

bool ExtendsOwnVersion(const FileVersion& now, std::string_view text) {
  OwnVersions& own = Own();
  const std::lock_guard<std::mutex> hold(own.mutex);
  return own.used > 0 && now.volume == own.latest.volume && now.file == own.latest.file &&
         text.size() >= own.latestText.size() &&
         text.compare(0, own.latestText.size(), own.latestText) == 0;
}

}  // namespace quillbrook
