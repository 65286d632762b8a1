// flash_progress.cpp: how far an upload has come, read from avrdude's progress bars.
#include "flash/flash_progress.h"

namespace quillbrook {

namespace {
// Long enough for "Writing | "; a line that is longer without naming a bar is not one.
constexpr std::size_t kLongestBarStart = 16;
}  // namespace

bool FlashProgress::Feed(std::string_view chunk) {
  const Phase phaseBefore = phase_;
  const int percentBefore = percent();
  for (const char c : chunk) {
    if (c == '\n' || c == '\r') {
      inBar_ = false;
      line_.clear();
      continue;
    }
    if (inBar_) {
      if (c == '#') {
        ++hashes_;
      } else if (c == '|') {
        inBar_ = false;
      }
      continue;
    }
    if (line_.size() < kLongestBarStart) {
      line_.push_back(c);
      if (line_ == "Writing | " || line_ == "Reading | ") {
        phase_ = line_[0] == 'W' ? Phase::kWriting : Phase::kVerifying;
        hashes_ = 0;
        inBar_ = true;
      }
    }
  }
  return phase_ != phaseBefore || percent() != percentBefore;
}

void FlashProgress::Reset() {
  *this = FlashProgress();
}

std::string FlashProgress::Hint(const std::string& flashingText) const {
  switch (phase_) {
    case Phase::kNone:
      return flashingText;
    case Phase::kWriting:
      return flashingText + " " + std::to_string(percent()) + "% writing";
    case Phase::kVerifying:
      return flashingText + " " + std::to_string(percent()) + "% verifying";
  }
  return flashingText;
}

}  // namespace quillbrook
