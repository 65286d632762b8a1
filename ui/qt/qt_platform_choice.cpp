// qt_platform_choice.cpp: which of Qt's window-system platforms the panel asks for, and whether it
// can stay on top there.
#include "ui/qt/qt_platform_choice.h"

namespace quillbrook {

namespace {

bool IsSet(const std::optional<std::string>& variable) {
  return variable.has_value() && !variable->empty();
}

}  // namespace

std::optional<std::string> ChooseQtPlatform(const SessionPlatforms& session) {
  if (IsSet(session.qtPlatform) || session.platformOnCommandLine) {
    return std::nullopt;
  }
  if (IsSet(session.waylandDisplay) && IsSet(session.x11Display)) {
    return "xcb";
  }
  return std::nullopt;
}

bool PlatformKeepsWindowsOnTop(const std::string& platformName) {
  return platformName != "wayland" && !platformName.starts_with("wayland-");
}

}  // namespace quillbrook
