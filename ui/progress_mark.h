// progress_mark.h: the thin bar over the status picture that shows how far a flash has come.
#pragma once

#include "ui/status_frame.h"

namespace quillbrook {

// The bar's rows, in the picture's own coordinates: the window shows the picture from (2, 2) on,
// so its top and left two pixels lie outside the window's client area, and the bar runs along the
// visible bottom edge from the visible left edge.
inline constexpr int kProgressTop = 44;
inline constexpr int kProgressHeight = 3;
inline constexpr int kProgressLeft = 2;
inline constexpr Rgb kProgressColour = 0x0066CC;

// The value a picture keeps: 0 to 100, or -1 for no bar.
int ClampedProgress(int percent);

// How many of the track's `trackWidth` pixels the bar fills at `percent` (0 to 100).
int ProgressFill(int percent, int trackWidth);

// Draws the bar at `percent` over the frame: its track white, the filled part in kProgressColour.
// A negative percent leaves the frame alone.
void DrawProgressMark(StatusFrame& frame, int percent);

}  // namespace quillbrook
