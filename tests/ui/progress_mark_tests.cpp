// progress_mark_tests.cpp: the progress bar over the status picture grows with the percentage
// along the visible bottom edge, and nothing else of the frame changes.
#include "ui/progress_mark.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

constexpr Rgb kGrey = 0x808080;

TEST(ProgressMark, GrowsWithThePercentageAlongTheVisibleBottomEdge) {
  const struct {
    int percent;
    int filled;  // pixels of the bar's colour on each of its rows
    bool drawn;
  } cases[] = {
      {-1, 0, false}, {0, 0, true},   {1, 0, true},    {3, 1, true},
      {25, 12, true}, {50, 24, true}, {100, 48, true}, {250, 48, true},
  };
  for (const auto& c : cases) {
    StatusFrame frame;
    frame.Fill(kGrey);
    DrawProgressMark(frame, c.percent);
    for (int y = 0; y < StatusFrame::kSize; ++y) {
      const bool barRow = c.drawn && y >= kProgressTop && y < kProgressTop + kProgressHeight;
      for (int x = 0; x < StatusFrame::kSize; ++x) {
        Rgb expected = kGrey;
        if (barRow && x >= kProgressLeft) {
          expected = x < kProgressLeft + c.filled ? kProgressColour : kWhite;
        }
        ASSERT_EQ(frame.At(x, y), expected) << c.percent << "% at " << x << "," << y;
      }
    }
  }
}

TEST(ProgressMark, AKeptValueIsMinusOneOrZeroToAHundred) {
  const struct {
    int given;
    int kept;
  } cases[] = {{-50, -1}, {-1, -1}, {0, 0}, {42, 42}, {100, 100}, {101, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClampedProgress(c.given), c.kept) << c.given;
  }
}

}  // namespace
}  // namespace quillbrook
