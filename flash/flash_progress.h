// flash_progress.h: how far an upload has come, read from avrdude's progress bars.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// avrdude draws "Writing | " and later "Reading | " (the verification), each followed by one '#'
// per 2 % as the work goes on, on its error output. Fed that output in chunks as they come, this
// follows the bar that is being drawn.
class FlashProgress {
 public:
  enum class Phase { kNone, kWriting, kVerifying };

  // True when the phase or the percentage changed.
  bool Feed(std::string_view chunk);
  void Reset();

  Phase phase() const { return phase_; }
  // 0 to 100 within the phase.
  int percent() const { return hashes_ * 2 > 100 ? 100 : hashes_ * 2; }
  // "Flashing ... 42% writing", or the plain "Flashing ..." before any bar.
  std::string Hint(const std::string& flashingText) const;

 private:
  Phase phase_ = Phase::kNone;
  int hashes_ = 0;
  bool inBar_ = false;  // between "| " and the closing " |"
  std::string line_;    // the start of the current line, until it names a bar
};

}  // namespace quillbrook
