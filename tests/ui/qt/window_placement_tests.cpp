// window_placement_tests.cpp: the Qt window taking its place at its start: the saved place where
// it can be seen, centred at its design size otherwise.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

#include "base/window_rect.h"
#include "tests/support/virtual_clock.h"
#include "ui/qt/main_window.h"

namespace quillbrook {
namespace {

TEST(WindowPlacement, TheWindowTakesItsSavedPlaceOnlyWhereItCanBeSeen) {
  quillbrook::testing::VirtualClock clock;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const WindowRect centred{screen.x() + (screen.width() - 127) / 2,
                           screen.y() + (screen.height() - 220) / 2, 127, 220};
  const WindowRect partlyShown{screen.x() - 40, screen.y() + 30, 127, 212};
  const WindowRect offEveryScreen{screen.x() + screen.width() + 4000, screen.y(), 127, 212};
  {
    MainWindow window(clock);
    window.ApplySavedRect(partlyShown);
    EXPECT_EQ(window.outerRect(), partlyShown);
  }
  {
    MainWindow window(clock);
    window.ApplySavedRect(offEveryScreen);
    EXPECT_EQ(window.outerRect(), centred) << "centred at its design size, as on a first start";
  }
}

}  // namespace
}  // namespace quillbrook
