// progress_mark.cpp: the thin bar over the status picture that shows how far a flash has come.
#include "ui/progress_mark.h"

#include <algorithm>

namespace quillbrook {

int ClampedProgress(int percent) {
  return percent < 0 ? -1 : std::min(percent, 100);
}

int ProgressFill(int percent, int trackWidth) {
  return trackWidth * std::clamp(percent, 0, 100) / 100;
}

void DrawProgressMark(StatusFrame& frame, int percent) {
  if (percent < 0) {
    return;
  }
  const int track = StatusFrame::kSize - kProgressLeft;
  const int fill = ProgressFill(percent, track);
  for (int y = kProgressTop; y < kProgressTop + kProgressHeight; ++y) {
    for (int x = 0; x < track; ++x) {
      frame.Set(kProgressLeft + x, y, x < fill ? kProgressColour : kWhite);
    }
  }
}

}  // namespace quillbrook
