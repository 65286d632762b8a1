// panel_views_win32.cpp: the panel's controls as the core sees them.
#include "ui/win32/panel_views_win32.h"

#include "ui/win32/drop_down_list_win32.h"
#include "ui/win32/hex_path_edit_win32.h"
#include "ui/win32/panel_window_win32.h"

namespace quillbrook {

// Forwards to the drop-down list the view wraps; the view keeps no state of its own, so each call
// reaches the list the window owns.
void DropDownListViewWin32::Clear() {
  list_.Clear();
}

void DropDownListViewWin32::Append(const std::string& item) {
  list_.Append(item);
}

std::vector<std::string> DropDownListViewWin32::Items() const {
  return list_.Items();
}

void DropDownListViewWin32::SetItemHint(int index, const std::string& hint) {
  list_.SetItemHint(index, hint);
}

void DropDownListViewWin32::Select(int index) {
  list_.Select(index);
}

// The view's text is the selected item's text, read from the list at each call.
std::string DropDownListViewWin32::Text() const {
  return list_.SelectedText();
}

std::string HexPathEditViewWin32::Text() const {
  return edit_.Text();
}

// Both setters forward unchanged; whatever sets them apart happens in HexPathEditWin32.
void HexPathEditViewWin32::SetTextWithEcho(const std::string& text) {
  edit_.SetTextWithEcho(text);
}

void HexPathEditViewWin32::SetTextWithoutEcho(const std::string& text) {
  edit_.SetTextWithoutEcho(text);
}

// Starts at the auto-flash name, so kAutoFlash needs no assignment and any value outside the four
// cases falls back to that button.
void ModeButtonsViewWin32::SetModeButtonVisible(ModeButton button, bool visible) {
  const char* name = "AutoFlashButton";
  switch (button) {
    case ModeButton::kAutoFlash:
      break;
    case ModeButton::kManualFlash:
      name = "ManualFlashButton";
      break;
    case ModeButton::kLogShown:
      name = "LogShownButton";
      break;
    case ModeButton::kNoLog:
      name = "NoLogButton";
      break;
  }
  // IndexOf throws std::out_of_range for a name missing from the control table; once the window is
  // gone, SetControlShown finds no control and does nothing.
  window_.SetControlShown(PanelWindowWin32::IndexOf(name), visible);
}

}  // namespace quillbrook
