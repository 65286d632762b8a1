// drop_down_list_win32.cpp: a read-only drop-down list that reports only the user's choices.
#include "ui/win32/drop_down_list_win32.h"

#include <commctrl.h>

#include "base/wide_text_win.h"
#include "ui/win32/hint_display_win32.h"

namespace quillbrook {

DropDownListWin32::DropDownListWin32(HWND parent, int id, const RECT& place, HFONT font,
                                     HintDisplayWin32& hints,
                                     std::function<void(const std::string& text)> onUserSelected)
    : hints_(hints), onUserSelected_(std::move(onUserSelected)) {
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // A drop-down list's window height is that of its open list; the closed box takes the height of
  // its selection field, set below.
  Attach(CreateWindowExW(
      0, WC_COMBOBOXW, L"", WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
      place.left, place.top, width, height * (kVisibleItems + 1), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr));
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(Handle(), CB_SETMINVISIBLE, kVisibleItems, 0);
  // The closed box at the height of the table: its field grows or shrinks by what the box is off.
  // The field's height is asked once: some systems answer with the height plus their padding.
  auto field = static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, -1, 0));
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT closed{};
    GetWindowRect(Handle(), &closed);
    const int off = height - (closed.bottom - closed.top);
    if (off == 0 || field + off <= 0) {
      break;
    }
    field += off;
    SendMessageW(Handle(), CB_SETITEMHEIGHT, -1, field);
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(Handle(), &info) != FALSE) {
    list_ = info.hwndList;
  }
  SetWindowSubclass(Handle(), &DropDownListWin32::BoxSubclass, 0,
                    reinterpret_cast<DWORD_PTR>(this));
  if (list_ != nullptr) {
    SetWindowSubclass(list_, &DropDownListWin32::ListSubclass, 0,
                      reinterpret_cast<DWORD_PTR>(this));
    hints_.AddTip(list_, "");
  }
}

DropDownListWin32::~DropDownListWin32() {
  if (list_ != nullptr) {
    RemoveWindowSubclass(list_, &DropDownListWin32::ListSubclass, 0);
  }
  RemoveWindowSubclass(Handle(), &DropDownListWin32::BoxSubclass, 0);
}

void DropDownListWin32::Append(const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  itemHints_.emplace_back();
  if (SelectedIndex() < 0) {
    Select(0);
  }
}

void DropDownListWin32::Clear() {
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  itemHints_.clear();
  known_ = -1;
  ShowHintOf(-1);
}

void DropDownListWin32::Select(int index) {
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  known_ = SelectedIndex();
}

int DropDownListWin32::SelectedIndex() const {
  return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

std::string DropDownListWin32::SelectedText() const {
  const int index = SelectedIndex();
  const std::vector<std::string> items = Items();
  // A list whose window is gone answers every question with 0: no item, not a crash.
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
    return {};
  }
  return items[static_cast<std::size_t>(index)];
}

std::vector<std::string> DropDownListWin32::Items() const {
  const auto count = static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageW(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    const auto copied = SendMessageW(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    items.push_back(Utf8FromWide(text));
  }
  return items;
}

void DropDownListWin32::SetItemHint(int index, const std::string& hint) {
  if (index < 0 || static_cast<std::size_t>(index) >= itemHints_.size()) {
    return;
  }
  itemHints_[static_cast<std::size_t>(index)] = hint;
  if (index == hintedItem_) {
    hints_.SetHint(list_, hint);
  }
}

std::string DropDownListWin32::ItemHint(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= itemHints_.size()) {
    return {};
  }
  return itemHints_[static_cast<std::size_t>(index)];
}

bool DropDownListWin32::OnNotification(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_COMMAND) {
    return false;
  }
  switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
      // In the open list the arrow keys move the selection through items the user only passes;
      // the choice is the one the list closes on.
      if (SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) == FALSE) {
        ReportIfChanged();
      }
      break;
    case CBN_CLOSEUP:
      ReportIfChanged();
      ShowHintOf(-1);
      break;
    default:
      return false;
  }
  result = 0;
  return true;
}

void DropDownListWin32::ReportIfChanged() {
  const int index = SelectedIndex();
  if (index == known_) {
    return;
  }
  known_ = index;
  if (index >= 0 && onUserSelected_) {
    onUserSelected_(SelectedText());
  }
}

void DropDownListWin32::ShowHintOf(int item) {
  if (item == hintedItem_ || list_ == nullptr) {
    return;
  }
  hintedItem_ = item;
  hints_.SetHint(list_, ItemHint(item));
}

LRESULT CALLBACK DropDownListWin32::BoxSubclass(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if ((message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) && GetFocus() != window) {
    // The pointer only passes over the box: the wheel is the window's, and the list stays as it is.
    return 0;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK DropDownListWin32::ListSubclass(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if (message == WM_MOUSEMOVE) {
    const auto found = static_cast<DWORD>(SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam));
    // The high word is set when the point lies outside the items.
    const int item = HIWORD(found) == 0 ? static_cast<int>(LOWORD(found)) : -1;
    reinterpret_cast<DropDownListWin32*>(self)->ShowHintOf(item);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace quillbrook
