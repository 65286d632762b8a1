// failure_reason.h: one plain reason for a failed flash, from how avrdude ended and what it
// printed.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/avrdude_launcher.h"

namespace quillbrook {

// A run's error output, whole as long as it is not longer than kMaxBytes, else its last kMaxBytes:
// avrdude's telling line may stand before a list of a hundred programmers or parts. Lines are cut
// at kMaxLineLength, so that a run that prints without end costs no more memory than a short one.
class ErrorTail {
 public:
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  static constexpr std::size_t kMaxLineLength = 400;

  // Takes a chunk as it came; lines end at LF or CR (avrdude redraws its progress bar with CR).
  void Append(std::string_view chunk);
  // The complete lines kept, oldest first, then the unfinished last one if it holds anything.
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  void EndLine();

  std::deque<std::string> lines_;
  std::size_t bytes_ = 0;  // of lines_
  std::string partial_;
};

// Who holds the port the run named ("name (pid N)"), "" when no process we can see does. Asked
// only when avrdude found the port busy, since the look goes through every process.
using PortHolderLookup = std::function<std::string()>;

// The reason shown after "Failed: " for a run that ended without success. Known wordings of
// avrdude 6.x and 7.x are turned into a plain sentence, the most telling one first, wherever they
// stand; otherwise the last line avrdude marked as an error, as it stands, lines that avrdude
// prints on any pseudo-terminal or USB serial adapter (ioctl("TIOCMGET")) only when nothing else
// is marked; otherwise how the process ended.
std::string ReasonForFailedRun(const std::vector<std::string>& errorLines, const RunEnd& end,
                               const PortHolderLookup& portHolder = {});

// avrdude answers an option it does not know, or one missing its value, with its usage text and,
// in 7.1, exit status 0, without touching the board. The reason for such a run, naming the
// rejected option from `arguments` where avrdude's complaint lets us find it; nullopt when the
// output holds no usage text.
std::optional<std::string> ReasonForRejectedOptions(const std::vector<std::string>& errorLines,
                                                    const std::vector<std::string>& arguments);

// The reason for a launch that started nothing; empty for kStarted.
std::string ReasonForLaunch(LaunchResult result);

}  // namespace quillbrook
