// info_link_win32.h: the link that opens the avrdude documentation in the user's browser.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/control_win32.h"

namespace quillbrook {

// Shows the page's host name and takes the size of its text, at most maxWidth wide. A click, or
// Enter while it has the focus, hands the address to the opener, by default the shell's "open". A
// page that cannot be opened is not reported: the user simply sees no browser, as with any failed
// link.
class InfoLinkWin32 : public ControlWin32 {
 public:
  // Returns false when the address could not be opened.
  using Opener = std::function<bool(const std::string& address)>;

  // The documentation of avrdude's options, from which the users write their templates.
  static constexpr char kAddress[] = "https://avrdudes.github.io/avrdude/";
  static constexpr char kHostName[] = "avrdudes.github.io";

  InfoLinkWin32(HWND parent, int id, int x, int y, int maxWidth, HFONT font);

  void SetOpener(Opener opener);

  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  Opener opener_;
};

}  // namespace quillbrook
