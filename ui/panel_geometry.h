// panel_geometry.h: the panel's sizes and see-through, the same on every desktop.
#pragma once

namespace quillbrook {

// The outer size the window is created at, frame included, before any saved size replaces it.
inline constexpr int kPanelDesignWidth = 127;
inline constexpr int kPanelDesignHeight = 220;
// Collapsed, only the status picture and the buttons of the top row show; expanded, all controls.
inline constexpr int kPanelCollapsedHeight = 56;
inline constexpr int kPanelExpandedHeight = 212;
// Opacity once the overlay is on, out of 255: enough to read the status, enough to see through.
inline constexpr int kPanelOverlayAlpha = 180;

}  // namespace quillbrook
