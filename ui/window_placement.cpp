// window_placement.cpp: where the panel is shown at its start: the saved place if the user can see
// it there, else centred.
#include "ui/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace quillbrook {

namespace {

// In 64 bits: a hand-edited position near INT_MAX must not wrap round onto a screen.
bool Overlap(const WindowRect& a, const WindowRect& b) {
  const auto right = [](const WindowRect& r) { return std::int64_t{r.left} + r.width; };
  const auto bottom = [](const WindowRect& r) { return std::int64_t{r.top} + r.height; };
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 &&
         std::max<std::int64_t>(a.left, b.left) < std::min(right(a), right(b)) &&
         std::max<std::int64_t>(a.top, b.top) < std::min(bottom(a), bottom(b));
}

}  // namespace

WindowRect ReachablePlace(const WindowRect& saved, const WindowRect& centred,
                          std::span<const WindowRect> screens) {
  const bool seen = std::any_of(screens.begin(), screens.end(),
                                [&](const WindowRect& screen) { return Overlap(saved, screen); });
  return seen ? saved : centred;
}

}  // namespace quillbrook
