// panel_views_win32.h: the panel's controls as the core sees them.
#pragma once

#include "base/choice_list_view.h"
#include "flash/mode_buttons_view.h"
#include "watch/hex_path_view.h"

namespace quillbrook {

// Declared only, as the views hold nothing but references to these classes.
class DropDownListWin32;
class HexPathEditWin32;
class PanelWindowWin32;

// Presents a DropDownListWin32 as a ChoiceListView. It holds a reference, so the list (owned by
// the panel window) must outlive the view.
class DropDownListViewWin32 : public ChoiceListView {
 public:
  explicit DropDownListViewWin32(DropDownListWin32& list) : list_(list) {}

  void Clear() override;
  void Append(const std::string& item) override;
  std::vector<std::string> Items() const override;
  void SetItemHint(int index, const std::string& hint) override;
  void Select(int index) override;
  std::string Text() const override;

 private:
  DropDownListWin32& list_;
};

// Presents the panel's HEX path field as a HexPathView, through a reference to the edit that the
// window owns.
class HexPathEditViewWin32 : public HexPathView {
 public:
  explicit HexPathEditViewWin32(HexPathEditWin32& edit) : edit_(edit) {}

  std::string Text() const override;
  void SetTextWithEcho(const std::string& text) override;
  void SetTextWithoutEcho(const std::string& text) override;

 private:
  HexPathEditWin32& edit_;
};

// The four mode buttons of the panel, shown and hidden by the core.
class ModeButtonsViewWin32 : public ModeButtonsView {
 public:
  // Keeps the window, not the buttons: each call looks up the button's index by its name in the
  // control table.
  explicit ModeButtonsViewWin32(PanelWindowWin32& window) : window_(window) {}

  void SetModeButtonVisible(ModeButton button, bool visible) override;

 private:
  PanelWindowWin32& window_;
};

}  // namespace quillbrook
