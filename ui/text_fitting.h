// text_fitting.h: keeps a label's text inside the width it has, whatever fonts the desktop offers.
#pragma once

#include <functional>
#include <string>

namespace quillbrook {

// Below this a text is no longer read at a glance; it is cut short instead.
inline constexpr double kSmallestFittedPointSize = 6.0;

// The width in pixels that a text (UTF-8) takes in the label's face at a point size.
using MeasureText = std::function<int(const std::string& text, double pointSize)>;

struct FittedText {
  double pointSize;
  std::string text;
  // Whether the point size or the text differ from what was given.
  bool changed;
};

// A text no wider than `width` in its font is left alone. A wider one is shrunk in half points,
// down to kSmallestFittedPointSize, to the first size at which it fits; if it fits at none, it is
// cut short (ElideText) at the smallest size.
FittedText FitText(const std::string& text, double pointSize, int width,
                   const MeasureText& measure);

// The longest beginning of the text (whole characters) that fits `width` with "…" after it, with
// the "…"; the text itself when it fits; empty when not even "…" fits. `measure` gives the width
// of a text in the label's font.
std::string ElideText(const std::string& text, int width,
                      const std::function<int(const std::string&)>& measure);

}  // namespace quillbrook
