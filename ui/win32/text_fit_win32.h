// text_fit_win32.h: keeps a static label's text inside the width it has.
#pragma once

#include <windows.h>

#include "ui/win32/control_fonts_win32.h"

namespace quillbrook {

// Keeps a static label's text inside `width` pixels: shrinks its font in half points down to the
// shared smallest size, then cuts the text with an ellipsis. Returns whether anything changed.
bool FitLabelText(HWND label, int width, ControlFontsWin32& fonts);

}  // namespace quillbrook
