// control_layout.h: every control of the window: what it is, where it sits, its pictures, its text
// and its hint. The window is built from this table, and its tests check the window against it.
#pragma once

#include <array>
#include <string_view>

namespace quillbrook {

enum class ControlKind { kStatusPicture, kButton, kLabel, kDropDownList, kHexPathEdit, kInfoLink };

struct ControlLayout {
  std::string_view name;  // the control's object name
  ControlKind kind;
  // A button's first picture: BITMAP<picture> normal, then mouse-over and pressed; -1 otherwise.
  int picture;
  // In the client area; the info link takes the size of its text.
  int x;
  int y;
  int width;
  int height;
  std::string_view text;  // a label's text, the edit field's placeholder
  std::string_view hint;  // its tooltip; the status picture's is the flash state's, set later
  bool shown;
};

// In creation order, which is also the order in which they overlap: later ones lie on top.
inline constexpr std::array<ControlLayout, 16> kControlLayout{{
    {"StatusPicture", ControlKind::kStatusPicture, -1, -2, -2, 50, 50, "", "", true},
    {"CloseButton", ControlKind::kButton, 0, 106, 0, 20, 20, "", "", true},
    {"OptionsButton", ControlKind::kButton, 3, 65, 28, 20, 20, "", "Options", true},
    {"AutoFlashButton", ControlKind::kButton, 7, 85, 28, 20, 20, "", "Auto flash", true},
    {"PortLabel", ControlKind::kLabel, -1, 3, 105, 35, 15, "Port", "", true},
    {"HexLabel", ControlKind::kLabel, -1, 3, 150, 32, 15, "HEX", "", true},
    {"TypeLabel", ControlKind::kLabel, -1, 3, 60, 35, 15, "Type", "", true},
    {"PortBox", ControlKind::kDropDownList, -1, 3, 120, 100, 21, "", "", true},
    {"HexPathEdit", ControlKind::kHexPathEdit, -1, 3, 165, 120, 20, "drop file here",
     "drop file here", true},
    {"TypeBox", ControlKind::kDropDownList, -1, 3, 75, 100, 21, "", "", true},
    {"ManualFlashButton", ControlKind::kButton, 10, 85, 28, 20, 20, "", "Manual flash", false},
    {"LogShownButton", ControlKind::kButton, 13, 105, 28, 20, 20, "", "Log is displayed", true},
    {"NoLogButton", ControlKind::kButton, 16, 105, 28, 20, 20, "", "No log", false},
    {"InfoLink", ControlKind::kInfoLink, -1, 25, 190, 0, 0, "", "", true},
    {"RescanPortsButton", ControlKind::kButton, 19, 106, 120, 20, 20, "", "Rescan ports", true},
    {"AddTypeButton", ControlKind::kButton, 23, 105, 75, 20, 20, "", "Add new type", true},
}};

}  // namespace quillbrook
