// text_fit.h: keeps a label's text inside the width it has, whatever fonts the desktop offers.
#pragma once

#include "ui/text_fitting.h"

class QLabel;

namespace quillbrook {

// When the label's text is wider than `width` pixels in its font, the font is shrunk in half points
// down to kSmallestFittedPointSize until the text fits; if it still does not, the text is cut at
// its end with an ellipsis (ui/text_fitting.h). A text that fits is left alone. Returns whether
// anything changed.
bool FitLabelText(QLabel& label, int width);

}  // namespace quillbrook
