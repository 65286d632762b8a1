// info_link_win32.cpp: the link that opens the avrdude documentation in the user's browser.
#include "ui/win32/info_link_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

// Default opener: converts the UTF-8 address to UTF-16 and asks the shell to open it with its
// registered handler, normally the browser, then reports whether the shell accepted it.
bool OpenInShell(const std::string& address) {
  const std::wstring wide = WideFromUtf8(address);
  // Values above 32 mean success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

// Copies the resting font's description and changes only the underline, so the hover font keeps
// the face, size and weight; returns null when the font cannot be read, and the caller must delete
// what it returns.
HFONT UnderlinedTwin(HFONT font) {
  LOGFONTW description{};
  if (GetObjectW(font, sizeof(description), &description) == 0) {
    return nullptr;
  }
  description.lfUnderline = TRUE;
  return CreateFontIndirectW(&description);
}

// Measures one line of text in the given font on the window's screen DC; when no DC is available
// it returns 0 by 0.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = GetDC(window);
  if (dc == nullptr) {
    return size;
  }
  const HGDIOBJ previous = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The previous font goes back before the DC is released, so the borrowed DC is not left holding
  // this font.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

}  // namespace

// The label is created maxWidth by 15 and then shrunk to its text; text measuring 120 pixels with
// a maxWidth of 100 stays 100 wide, and a failed measurement keeps maxWidth by 15.
InfoLinkWin32::InfoLinkWin32(HWND parent, int id, int x, int y, int maxWidth, HFONT font)
    : font_(font), underlined_(UnderlinedTwin(font)), opener_(&OpenInShell) {
  const std::wstring text = WideFromUtf8(kHostName);
  // A plain label, not a system link: that one draws in the system's link blue, underlined at
  // rest, and shows a hand.
  Attach(CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_NOTIFY,
                         x, y, maxWidth, 15, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr));
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  const SIZE size = TextSize(Handle(), font_, text);
  if (size.cx > 0 && size.cy > 0) {
    // The text's measured height replaces the fixed 15 pixels the label was created with.
    SetWindowPos(Handle(), nullptr, 0, 0, std::min<int>(size.cx, maxWidth), size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The subclass gets this object's address, so the link must not move while its window exists.
  SetWindowSubclass(Handle(), &InfoLinkWin32::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
}

InfoLinkWin32::~InfoLinkWin32() {
  // The subclass is removed first so Subclass never runs on a half-destroyed link; font_ is not
  // deleted here because the caller owns it.
  RemoveWindowSubclass(Handle(), &InfoLinkWin32::Subclass, 0);
  if (underlined_ != nullptr) {
    DeleteObject(underlined_);
  }
}

void InfoLinkWin32::SetOpener(Opener opener) {
  opener_ = std::move(opener);
}

void InfoLinkWin32::SetHovered(bool hovered) {
  if (hovered_ == hovered) {
    return;
  }
  hovered_ = hovered;
  // Without an underlined twin only the colour changes on hover.
  if (underlined_ != nullptr) {
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(CurrentFont()), FALSE);
  }
  // Erasing too repaints the background under the text when the underline appears or goes.
  InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT CALLBACK InfoLinkWin32::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  auto* link = reinterpret_cast<InfoLinkWin32*>(self);
  // Leave tracking is asked for only on the first move after entering; a WM_MOUSELEAVE ends it, so
  // the next move arms it again.
  if (message == WM_MOUSEMOVE && !link->hovered_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
    link->SetHovered(true);
  } else if (message == WM_MOUSELEAVE) {
    link->SetHovered(false);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool InfoLinkWin32::OnNotification(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  // The colours are picked at every paint from hovered_, which is why SetHovered only invalidates;
  // the stock brush needs no freeing.
  if (message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, TextColour());
    SetBkColor(dc, RGB(255, 255, 255));
    result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    return true;
  }
  // STN_CLICKED reaches the parent only because the label has SS_NOTIFY.
  if (message != WM_COMMAND || HIWORD(wParam) != STN_CLICKED) {
    return false;
  }
  if (opener_) {
    static_cast<void>(opener_(kAddress));
  }
  result = 0;
  return true;
}

}  // namespace quillbrook
