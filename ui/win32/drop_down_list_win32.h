// drop_down_list_win32.h: a read-only drop-down list that reports only the user's choices.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/control_win32.h"

namespace quillbrook {

class HintDisplayWin32;

// The user picks an item with the mouse in the open list, with the arrow keys, by typing or with
// the wheel on the closed box that has the keyboard focus; each pick that changes the selected item
// runs onUserSelected once the item is selected. A wheel turn over a box without focus, as the
// pointer passes it on the way elsewhere, neither selects nor takes the focus. The program's own
// changes (Append, Clear, Select) never run it, so loading a remembered value is never taken for a
// choice. An item's hint shows while the pointer rests on it in the open list.
class DropDownListWin32 : public ControlWin32 {
 public:
  static constexpr int kVisibleItems = 8;

  // hints: where the items' hints are shown; must outlive the list.
  DropDownListWin32(HWND parent, int id, const RECT& place, HFONT font, HintDisplayWin32& hints,
                    std::function<void(const std::string& text)> onUserSelected);
  ~DropDownListWin32() override;

  // Appends at the end; a list without a selected item then selects its first item.
  void Append(const std::string& text);
  // Removes every item; nothing is selected afterwards.
  void Clear();
  // -1 selects nothing.
  void Select(int index);
  int SelectedIndex() const;
  // The text of the selected item; empty when no item is selected.
  std::string SelectedText() const;
  std::vector<std::string> Items() const;
  void SetItemHint(int index, const std::string& hint);
  std::string ItemHint(int index) const;

  // The window of the open list, which shows the items' hints.
  HWND ListWindow() const { return list_; }

  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  static LRESULT CALLBACK BoxSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK ListSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void ReportIfChanged();
  void ShowHintOf(int item);

  HintDisplayWin32& hints_;
  std::function<void(const std::string& text)> onUserSelected_;
  HWND list_ = nullptr;
  std::vector<std::string> itemHints_;
  // The selection last reported or made by the program: a user's gesture that ends on it is no
  // choice.
  int known_ = -1;
  int hintedItem_ = -1;
};

}  // namespace quillbrook
