// qt_platform_choice.h: which of Qt's window-system platforms the panel asks for, and whether it
// can stay on top there.
#pragma once

#include <optional>
#include <string>

namespace quillbrook {

// What the session offers, as its environment and command line tell it. An empty variable counts as
// unset, as Qt takes it.
struct SessionPlatforms {
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> x11Display;      // DISPLAY
  std::optional<std::string> qtPlatform;      // QT_QPA_PLATFORM: the user's own choice
  bool platformOnCommandLine = false;         // -platform: the user's own choice too
};

// The platform to ask Qt for, or none to leave the choice to Qt. A Wayland compositor does not let
// a window keep itself above the others, and the panel is meant to float over the editor, so on a
// Wayland session that also offers X11 (XWayland) the panel runs on X11, unless the user chose.
std::optional<std::string> ChooseQtPlatform(const SessionPlatforms& session);

// Whether a window on Qt's platform of this name can stay on top of the others.
bool PlatformKeepsWindowsOnTop(const std::string& platformName);

}  // namespace quillbrook
