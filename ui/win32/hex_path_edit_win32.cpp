// hex_path_edit_win32.cpp: the one-line field holding the HEX file's path, which tells the user's
// edits from the program's.
#include "ui/win32/hex_path_edit_win32.h"

#include <commctrl.h>

#include "base/wide_text_win.h"

namespace quillbrook {

HexPathEditWin32::HexPathEditWin32(HWND parent, int id, const RECT& place, HFONT font,
                                   const std::string& cue,
                                   std::function<void(const std::string& text)> onEdited)
    : onEdited_(std::move(onEdited)) {
  Attach(CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL,
                         place.left, place.top, place.right - place.left, place.bottom - place.top,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr));
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const std::wstring wideCue = WideFromUtf8(cue);
  // Shown also while the field has the focus: the user who clicks into it still sees what it wants.
  SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(wideCue.c_str()));
}

std::string HexPathEditWin32::Text() const {
  const int length = GetWindowTextLengthW(Handle());
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(Handle(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
  return Utf8FromWide(text);
}

void HexPathEditWin32::SetTextWithEcho(const std::string& text) {
  // The field reports a change of its text as it sees fit (none for an unchanged text); the event
  // is raised here, once, whatever it reports.
  echo_ = false;
  ReplaceKeepingCaret(text);
  echo_ = true;
  if (onEdited_) {
    onEdited_(Text());
  }
}

void HexPathEditWin32::SetTextWithoutEcho(const std::string& text) {
  echo_ = false;
  ReplaceKeepingCaret(text);
  // An unchanged text causes no change to consume the flag; the next edit must be heard again.
  echo_ = true;
}

void HexPathEditWin32::ReplaceKeepingCaret(const std::string& text) {
  DWORD start = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  const std::wstring wide = WideFromUtf8(text);
  SetWindowTextW(Handle(), wide.c_str());
  SendMessageW(Handle(), EM_SETSEL, start, start);
}

bool HexPathEditWin32::OnNotification(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND || HIWORD(wParam) != EN_CHANGE) {
    return false;
  }
  const bool echo = echo_;
  echo_ = true;
  if (echo && onEdited_) {
    onEdited_(Text());
  }
  result = 0;
  return true;
}

}  // namespace quillbrook
