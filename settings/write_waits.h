// write_waits.h: how long a write of the settings file waits, for the writers' lock and for a file
// another program is still saving, and how it waits without freezing the window for good.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_facts.h"

namespace quillbrook {

// A version of the file younger than this may be an editor's save caught between its truncate
// and its write: it is used once the file has been left alone this long.
inline constexpr std::chrono::milliseconds kSettleTime{100};
// The longest a write waits for the lock, or for a file to settle, before it goes on (the lock:
// gives up, as a failed write; the settling: uses the file as it is).
inline constexpr std::chrono::milliseconds kWaitLimit{2000};

// The time the waits are measured on, and the pause between two looks.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::chrono::nanoseconds Now() const = 0;
  virtual void Pause(std::chrono::nanoseconds span) = 0;
};

// The process's monotonic clock, pausing for real.
WaitClock& SteadyWaitClock();

// Calls attempt until it succeeds or `limit` has passed on `clock`, pausing between calls (1 ms at
// first, doubling up to 50 ms): never a busy spin, never longer than the limit and one pause.
bool RetryUntil(const std::function<bool()>& attempt, std::chrono::milliseconds limit,
                WaitClock& clock);

// How much longer to wait before a version of the file written `sinceLastWrite` ago may be used,
// when `waited` has already been spent waiting for it; zero: use it now. A last write further in
// the future than the settle time is another clock's (a network share, a touched date), not a save
// under way.
std::chrono::nanoseconds SettleWait(std::chrono::nanoseconds sinceLastWrite,
                                    std::chrono::nanoseconds waited);

// What one look at the open file tells: which version it holds and how long ago it was written.
struct FileLook {
  FileVersion version;
  std::chrono::nanoseconds sinceLastWrite;
};

// Waits, on `clock`, until the file that `look` looks at has been left alone for the settle time
// (or the wait limit is spent); a version this process wrote is used at once. False when the file
// cannot be looked at.
bool WaitUntilQuiet(const std::function<std::optional<FileLook>()>& look, WaitClock& clock);

// The versions this process wrote itself are whole by construction: neither a write nor a reload
// waits for them to settle. A few of the latest are kept, and the text of the very latest.
void RememberOwnVersion(const FileVersion& version, std::string text);
bool IsOwnVersion(const FileVersion& version);
// Whether `text`, now in the file `now` is a version of, is the latest version this process wrote
// with lines appended since (a script's `echo >>`): no save under way, nothing to wait for.
bool ExtendsOwnVersion(const FileVersion& now, std::string_view text);

}  // namespace quillbrook
