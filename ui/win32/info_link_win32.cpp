// info_link_win32.cpp: the link that opens the avrdude documentation in the user's browser.
#include "ui/win32/info_link_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

bool OpenInShell(const std::string& address) {
  const std::wstring wide = WideFromUtf8(address);
  // Values above 32 mean success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace

InfoLinkWin32::InfoLinkWin32(HWND parent, int id, int x, int y, int maxWidth, HFONT font)
    : opener_(&OpenInShell) {
  const std::wstring markup = WideFromUtf8(std::string("<a>") + kHostName + "</a>");
  Attach(CreateWindowExW(0, WC_LINK, markup.c_str(), WS_CHILD | WS_TABSTOP, x, y, maxWidth, 15,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr));
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // In the text's colour, which the parent's colour question gives, not the system's link blue.
  LITEM item{};
  item.mask = LIF_ITEMINDEX | LIF_STATE;
  item.iLink = 0;
  item.state = LIS_DEFAULTCOLORS;
  item.stateMask = LIS_DEFAULTCOLORS;
  SendMessageW(Handle(), LM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  SetWindowSubclass(Handle(), &InfoLinkWin32::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
  // LM_GETIDEALSIZE under its older name: with a SIZE, the answer is the size, not only the height.
  SIZE ideal{};
  const auto height =
      static_cast<int>(SendMessageW(Handle(), LM_GETIDEALHEIGHT, static_cast<WPARAM>(maxWidth),
                                    reinterpret_cast<LPARAM>(&ideal)));
  if (height > 0 && ideal.cx > 0) {
    SetWindowPos(Handle(), nullptr, 0, 0, std::min<int>(ideal.cx, maxWidth), height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

InfoLinkWin32::~InfoLinkWin32() {
  RemoveWindowSubclass(Handle(), &InfoLinkWin32::Subclass, 0);
}

void InfoLinkWin32::SetOpener(Opener opener) {
  opener_ = std::move(opener);
}

void InfoLinkWin32::SetHovered(bool hovered) {
  if (hovered_ == hovered) {
    return;
  }
  hovered_ = hovered;
  InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT CALLBACK InfoLinkWin32::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  auto* link = reinterpret_cast<InfoLinkWin32*>(self);
  if (message == WM_MOUSEMOVE && !link->hovered_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    link->SetHovered(true);
  } else if (message == WM_MOUSELEAVE) {
    link->SetHovered(false);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool InfoLinkWin32::OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, TextColour());
    SetBkColor(dc, RGB(255, 255, 255));
    result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    return true;
  }
  if (message != WM_NOTIFY) {
    return false;
  }
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != NM_CLICK && header->code != NM_RETURN) {
    return false;
  }
  if (opener_) {
    static_cast<void>(opener_(kAddress));
  }
  result = 0;
  return true;
}

}  // namespace quillbrook
