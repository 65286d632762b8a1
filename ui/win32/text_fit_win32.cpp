// text_fit_win32.cpp: keeps a static label's text inside the width it has.
#include "ui/win32/text_fit_win32.h"

#include <string>

#include "base/wide_text_win.h"
#include "ui/text_fitting.h"

namespace quillbrook {

namespace {

constexpr double kDesignPointSize = 8.0;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  return size.cx;
}

}  // namespace

bool FitLabelText(HWND label, int width, ControlFontsWin32& fonts) {
  HDC dc = GetDC(label);
  if (dc == nullptr) {
    return false;
  }
  // A label drawn in a font of its own keeps being measured from that font's size; any other
  // starts from the control font's.
  const auto current = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  const double pointSize = fonts.PointSizeOf(current).value_or(kDesignPointSize);
  const FittedText fitted = FitText(
      Utf8FromWide(WindowText(label)), pointSize, width, [&](const std::string& text, double size) {
        return TextWidth(dc, fonts.ControlAt(size), WideFromUtf8(text));
      });
  ReleaseDC(label, dc);
  if (!fitted.changed) {
    return false;
  }
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.ControlAt(fitted.pointSize)),
               TRUE);
  SetWindowTextW(label, WideFromUtf8(fitted.text).c_str());
  return true;
}

}  // namespace quillbrook
