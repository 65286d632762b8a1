// control_fonts_win32.h: the fonts of the window's controls and of its hints.
#pragma once

#include <windows.h>

#include <map>
#include <optional>

namespace quillbrook {

// Owns every font it hands out; lives as long as the window. Where a face is missing, Windows
// (and Wine) substitutes the nearest one it has.
class ControlFontsWin32 {
 public:
  ControlFontsWin32();
  ~ControlFontsWin32();
  ControlFontsWin32(const ControlFontsWin32&) = delete;
  ControlFontsWin32& operator=(const ControlFontsWin32&) = delete;

  // The control font ("MS Sans Serif" 8 pt, regular).
  HFONT Control() const;
  // The hint font ("Tahoma" 8 pt, regular).
  HFONT Hint() const;
  // The control font's face at another size, made once, kept.
  HFONT ControlAt(double pointSize);

  // The point size a font of these was made for; none for a font made elsewhere.
  std::optional<double> PointSizeOf(HFONT font) const;

 private:
  HFONT control_ = nullptr;
  HFONT hint_ = nullptr;
  // By point size in half points, so that 7.5 and 7.50001 are one font.
  std::map<int, HFONT> sized_;
};

}  // namespace quillbrook
