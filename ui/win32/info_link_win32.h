// info_link_win32.h: the link that opens the avrdude documentation in the user's browser.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/control_win32.h"

namespace quillbrook {

// A label showing the page's host name in silver, sized to its text but at most maxWidth wide;
// under the pointer the text turns grey and underlined, and the pointer keeps its arrow. A click
// hands the address to the opener, by default the shell's "open". A page that cannot be opened is
// not reported: the user simply sees no browser, as with any failed link.
class InfoLinkWin32 : public ControlWin32 {
 public:
  // Returns false when the address could not be opened.
  using Opener = std::function<bool(const std::string& address)>;

  // The documentation of avrdude's options, from which the users write their templates.
  static constexpr char kAddress[] = "https://avrdudes.github.io/avrdude/";
  static constexpr char kHostName[] = "avrdudes.github.io";
  static constexpr COLORREF kRestingColour = RGB(192, 192, 192);
  static constexpr COLORREF kHoverColour = RGB(128, 128, 128);

  // font: the resting font, which must outlive the link; the link makes its underlined twin.
  InfoLinkWin32(HWND parent, int id, int x, int y, int maxWidth, HFONT font);
  ~InfoLinkWin32() override;

  void SetOpener(Opener opener);
  bool Hovered() const { return hovered_; }
  COLORREF TextColour() const { return hovered_ ? kHoverColour : kRestingColour; }
  HFONT CurrentFont() const { return hovered_ ? underlined_ : font_; }

  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  void SetHovered(bool hovered);

  HFONT font_;
  HFONT underlined_ = nullptr;
  Opener opener_;
  bool hovered_ = false;
};

}  // namespace quillbrook
