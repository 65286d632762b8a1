// qt_platform_choice_tests.cpp: the window-system platform the Qt program asks for, and where its
// panel can stay on top.
#include "ui/qt/qt_platform_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbrook {
namespace {

// Xcb is asked for only when both a Wayland and an X11 display are named and no choice was made;
// an empty string counts the same as unset here.
TEST(QtPlatformChoice, AWaylandSessionWithX11RunsOnX11UnlessTheUserChose) {
  const std::optional<std::string> unset;
  const struct {
    // Filled in order as the Wayland display, the X11 display, the user's platform choice, and
    // whether -platform was given, as the case descriptions show.
    SessionPlatforms session;
    std::optional<std::string> platform;
    const char* why;
  } cases[] = {
      {{"wayland-0", ":0", unset, false}, "xcb", "Wayland with XWayland"},
      {{"wayland-0", ":0", "", false}, "xcb", "an empty choice is no choice"},
      {{"wayland-0", ":0", "wayland", false}, unset, "the user chose Wayland"},
      {{"wayland-0", ":0", "xcb", false}, unset, "the user chose X11 already"},
      {{"wayland-0", ":0", unset, true}, unset, "-platform on the command line"},
      {{"wayland-0", unset, unset, false}, unset, "Wayland only"},
      {{"wayland-0", "", unset, false}, unset, "Wayland only, DISPLAY empty"},
      {{unset, ":0", unset, false}, unset, "X11 only"},
      {{"", ":0", unset, false}, unset, "X11 only, WAYLAND_DISPLAY empty"},
      {{unset, unset, unset, false}, unset, "no display: Qt says why it cannot start"},
  };
  for (const auto& c : cases) {
    // An empty optional means no platform is forced and Qt keeps its own choice; c.why names the
    // failing row.
    EXPECT_EQ(ChooseQtPlatform(c.session), c.platform) << c.why;
  }
}

TEST(QtPlatformChoice, OnlyWaylandKeepsThePanelFromStayingOnTop) {
  EXPECT_FALSE(PlatformKeepsWindowsOnTop("wayland"));
  EXPECT_FALSE(PlatformKeepsWindowsOnTop("wayland-egl"));
  // Every other platform listed, X11 included, is expected to let the panel stay on top.
  for (const char* platform : {"xcb", "offscreen", "windows", "cocoa"}) {
    EXPECT_TRUE(PlatformKeepsWindowsOnTop(platform)) << platform;
  }
}

}  // namespace
}  // namespace quillbrook
