// failure_reason.h: one plain reason for a failed flash, from how avrdude ended and what it
// printed.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "flash/avrdude_launcher.h"

namespace quillbrook {

// The last lines of a run's error output. Bounded in lines and in line length, so that a run that
// prints without end costs no more memory than a short one.
class ErrorTail {
 public:
  static constexpr std::size_t kMaxLines = 40;
  static constexpr std::size_t kMaxLineLength = 400;

  // Takes a chunk as it came; lines end at LF or CR (avrdude redraws its progress bar with CR).
  void Append(std::string_view chunk);
  // The complete lines kept, oldest first, then the unfinished last one if it holds anything.
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  void EndLine();

  std::deque<std::string> lines_;
  std::string partial_;
};

// The reason shown after "Failed: " for a run that ended without success. Known wordings of
// avrdude 6.x and 7.x are turned into a plain sentence, the most telling one first; otherwise the
// last line avrdude marked as an error, as it stands; otherwise how the process ended.
std::string ReasonForFailedRun(const std::vector<std::string>& errorLines, const RunEnd& end);

// The reason for a launch that started nothing; empty for kStarted.
std::string ReasonForLaunch(LaunchResult result);

}  // namespace quillbrook
