// control_fonts_win32.cpp: the fonts of the window's controls and of its hints.
#include "ui/win32/control_fonts_win32.h"

#include <cmath>
#include <cwchar>

namespace quillbrook {

namespace {

constexpr double kPointSize = 8.0;
constexpr wchar_t kControlFace[] = L"MS Sans Serif";
constexpr wchar_t kHintFace[] = L"Tahoma";

int HalfPoints(double pointSize) {
  return static_cast<int>(std::lround(pointSize * 2));
}

// Point sizes become pixels at the screen's resolution, as the dialog units of a control do.
HFONT MakeFont(const wchar_t* face, double pointSize) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) {
    ReleaseDC(nullptr, screen);
  }
  LOGFONTW font{};
  // Negative: the character height without the internal leading, which is what a point size
  // means.
  font.lfHeight = -static_cast<LONG>(std::lround(pointSize * dpi / 72.0));
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  HFONT made = CreateFontIndirectW(&font);
  // CreateFontIndirectW only fails without memory for the handle; the stock font keeps the window
  // readable then.
  return made != nullptr ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void Delete(HFONT font) {
  // A stock object is not ours to delete; DeleteObject refuses it anyway.
  if (font != nullptr && font != GetStockObject(DEFAULT_GUI_FONT)) {
    DeleteObject(font);
  }
}

}  // namespace

ControlFontsWin32::ControlFontsWin32()
    : control_(MakeFont(kControlFace, kPointSize)), hint_(MakeFont(kHintFace, kPointSize)) {
  sized_.emplace(HalfPoints(kPointSize), control_);
}

ControlFontsWin32::~ControlFontsWin32() {
  for (const auto& [halfPoints, font] : sized_) {
    Delete(font);
  }
  Delete(hint_);
}

HFONT ControlFontsWin32::Control() const {
  return control_;
}

HFONT ControlFontsWin32::Hint() const {
  return hint_;
}

HFONT ControlFontsWin32::ControlAt(double pointSize) {
  HFONT& font = sized_[HalfPoints(pointSize)];
  if (font == nullptr) {
    font = MakeFont(kControlFace, HalfPoints(pointSize) / 2.0);
  }
  return font;
}

std::optional<double> ControlFontsWin32::PointSizeOf(HFONT font) const {
  if (font == nullptr) {
    return std::nullopt;
  }
  if (font == hint_) {
    return kPointSize;
  }
  for (const auto& [halfPoints, made] : sized_) {
    if (made == font) {
      return halfPoints / 2.0;
    }
  }
  return std::nullopt;
}

}  // namespace quillbrook
