// window_placement_tests.cpp: the panel's place at its start over screen layouts: the saved place
// whenever any of it can be seen, centred otherwise.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace quillbrook {
namespace {

constexpr WindowRect kCentred{896, 430, 127, 220};
constexpr WindowRect kPrimary{0, 0, 1920, 1080};
constexpr WindowRect kRightOfPrimary{1920, 0, 1280, 1024};
constexpr WindowRect kLeftOfPrimary{-1280, 0, 1280, 1024};

TEST(WindowPlacement, TheSavedPlaceIsKeptWheneverAnyOfItIsOnAScreen) {
  const std::vector<WindowRect> one{kPrimary};
  const std::vector<WindowRect> sideBySide{kPrimary, kRightOfPrimary};
  const std::vector<WindowRect> leftMonitor{kLeftOfPrimary, kPrimary};
  const std::vector<WindowRect> none;
  const struct {
    const char* why;
    const std::vector<WindowRect>& screens;
    WindowRect saved;
    bool kept;
  } cases[] = {
      {"inside the one screen", one, {100, 100, 127, 56}, true},
      {"half over the left edge", one, {-40, 300, 127, 56}, true},
      {"one pixel column left on the right edge", one, {1919, 300, 127, 56}, true},
      {"one pixel row left at the bottom", one, {300, 1079, 127, 56}, true},
      {"just right of the one screen", one, {1920, 300, 127, 56}, false},
      {"just above the one screen", one, {300, -56, 127, 56}, false},
      {"far away", one, {5000, 5000, 127, 56}, false},
      {"on the second screen", sideBySide, {2000, 500, 127, 56}, true},
      {"across both screens", sideBySide, {1880, 500, 127, 56}, true},
      {"below the shorter second screen", sideBySide, {2000, 1030, 127, 40}, false},
      {"on a monitor left of the primary", leftMonitor, {-1270, 10, 127, 56}, true},
      {"that monitor unplugged", one, {-1270, 10, 127, 56}, false},
      {"no screen at all", none, {100, 100, 127, 56}, false},
      {"no width", one, {100, 100, 0, 56}, false},
      {"a negative height", one, {100, 100, 127, -5}, false},
      {"near the largest position, not wrapped onto a screen",
       one,
       {INT_MAX - 10, 0, 127, 56},
       false},
      {"from far left across the whole screen", one, {INT_MIN, 100, INT_MAX, 56}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReachablePlace(c.saved, kCentred, c.screens), c.kept ? c.saved : kCentred) << c.why;
  }
}

}  // namespace
}  // namespace quillbrook
