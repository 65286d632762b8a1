// text_fit.h: keeps a label's text inside the width it has, whatever fonts the desktop offers.
#pragma once

class QLabel;

namespace quillbrook {

// Below this a text is no longer read at a glance; it is cut short instead.
inline constexpr double kSmallestFittedPointSize = 6.0;

// When the label's text is wider than `width` pixels in its font, the font is shrunk in half points
// down to kSmallestFittedPointSize until the text fits; if it still does not, the text is cut at
// its end with an ellipsis. A text that fits is left alone. Returns whether anything changed.
bool FitLabelText(QLabel& label, int width);

}  // namespace quillbrook
