// hint_display_win32_tests.cpp: the tooltips of real child windows driven by the messages the
// system sends them, on the virtual clock, and how the tip window looks.
#include "ui/win32/hint_display_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/virtual_clock.h"
#include "tests/ui/win32/window_test_helpers.h"
#include "ui/win32/control_fonts_win32.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;

class HintDisplayWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(hinted_, nullptr);
    ASSERT_NE(hints_.TipWindow(), nullptr);
    hints_.AddTip(hinted_, "Options");
    hints_.AddTip(list_, "first item");
  }
  // The text of the tip on screen; empty while none is.
  std::string Shown() const {
    return hints_.IsShown() && IsWindowVisible(hints_.TipWindow())
               ? testing::WindowTextUtf8(hints_.TipWindow())
               : std::string();
  }

  quillbrook::testing::VirtualClock clock_;
  ControlFontsWin32 fonts_;
  testing::TestPanel panel_{300, 300, 127, 100};
  HWND hinted_ = testing::MakeControl(panel_.Handle(), L"STATIC", L"", 0, 0, 40, 40, SS_NOTIFY);
  HWND list_ = testing::MakeControl(panel_.Handle(), L"LISTBOX", L"", 50, 0, 60, 40);
  HWND bare_ = testing::MakeControl(panel_.Handle(), L"STATIC", L"", 0, 50, 40, 40, SS_NOTIFY);
  HintDisplayWin32 hints_{clock_, fonts_.Hint()};
};

TEST_F(HintDisplayWin32Test, AppearsAfterTheRestAndGoesAfterTheShowTimeThenWaitsForALeave) {
  testing::MovePointer(hinted_, 5, 5);
  clock_.Advance(400ms);
  testing::MovePointer(hinted_, 8, 8);  // not resting yet
  clock_.Advance(499ms);
  EXPECT_EQ(Shown(), "");
  clock_.Advance(1ms);
  EXPECT_EQ(Shown(), "Options");
  EXPECT_EQ(hints_.ShownFor(), hinted_);
  // The system is asked to tell when the pointer leaves.
  TRACKMOUSEEVENT tracking{};
  tracking.cbSize = sizeof(tracking);
  tracking.dwFlags = TME_QUERY;
  ASSERT_TRUE(TrackMouseEvent(&tracking));
  EXPECT_TRUE(tracking.dwFlags & TME_LEAVE);
  EXPECT_EQ(tracking.hwndTrack, hinted_);

  clock_.Advance(4999ms);
  EXPECT_TRUE(hints_.IsShown());
  clock_.Advance(1ms);
  EXPECT_FALSE(hints_.IsShown());
  EXPECT_FALSE(IsWindowVisible(hints_.TipWindow()));
  EXPECT_EQ(hints_.ShownFor(), nullptr);

  // Gone on its own, it waits for the pointer to leave and come back.
  testing::MovePointer(hinted_, 9, 9);
  clock_.Advance(10s);
  EXPECT_EQ(Shown(), "");
  testing::Leave(hinted_);
  testing::MovePointer(hinted_, 9, 9);
  clock_.Advance(500ms);
  EXPECT_EQ(Shown(), "Options");
}

TEST_F(HintDisplayWin32Test, GoesAtOnceOnALeaveAPressAHideOrTheControlsEnd) {
  const struct {
    const char* why;
    std::function<void(HWND)> gone;
  } cases[] = {
      {"the pointer leaves", [](HWND control) { testing::Leave(control); }},
      {"a left press", [](HWND control) { testing::Press(control, 5, 5); }},
      {"a right press",
       [](HWND control) { SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)); }},
      {"the control is hidden", [](HWND control) { ShowWindow(control, SW_HIDE); }},
      {"the control is destroyed", [](HWND control) { DestroyWindow(control); }},
  };
  for (const auto& c : cases) {
    HWND control = testing::MakeControl(panel_.Handle(), L"STATIC", L"", 60, 50, 40, 40, SS_NOTIFY);
    hints_.AddTip(control, "Rescan ports");
    testing::MovePointer(control, 5, 5);
    clock_.Advance(500ms);
    ASSERT_EQ(Shown(), "Rescan ports") << c.why;
    c.gone(control);
    EXPECT_FALSE(hints_.IsShown()) << c.why;
    EXPECT_FALSE(IsWindowVisible(hints_.TipWindow())) << c.why;
    clock_.Advance(10s);
    EXPECT_EQ(Shown(), "") << c.why;
    if (IsWindow(control)) {
      ReleaseCapture();
      DestroyWindow(control);
    }
    EXPECT_FALSE(hints_.HasTip(control)) << c.why << ": a destroyed control is forgotten";
  }
}

TEST_F(HintDisplayWin32Test, AControlWithoutTipShowsNothing) {
  testing::MovePointer(hinted_, 5, 5);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "Options");  // a tip can be seen here at all
  testing::Leave(hinted_);
  testing::MovePointer(bare_, 5, 5);
  clock_.Advance(1s);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(hints_.HasTip(bare_));
  EXPECT_FALSE(hints_.SetHint(bare_, "ignored"));
  EXPECT_EQ(hints_.Hint(bare_), "");
}

TEST_F(HintDisplayWin32Test, SetHintRetextsTheShownTipAsAListsHoveredItemChanges) {
  testing::MovePointer(list_, 5, 5);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "first item");
  const LONG narrow =
      testing::ScreenRect(hints_.TipWindow()).right - testing::ScreenRect(hints_.TipWindow()).left;

  EXPECT_TRUE(hints_.SetHint(hinted_, "not the one shown"));
  EXPECT_EQ(Shown(), "first item");
  // The pointer moves over the list onto the next item, whose hint is set while the tip shows.
  testing::MovePointer(list_, 5, 20);
  EXPECT_TRUE(hints_.SetHint(list_, "the second item, with a longer hint & an ampersand"));
  EXPECT_EQ(Shown(), "the second item, with a longer hint & an ampersand");
  EXPECT_GT(
      testing::ScreenRect(hints_.TipWindow()).right - testing::ScreenRect(hints_.TipWindow()).left,
      narrow)
      << "the tip grows with its text";
  EXPECT_EQ(hints_.Hint(list_), "the second item, with a longer hint & an ampersand");
  // An item without a hint takes the tip away.
  EXPECT_TRUE(hints_.SetHint(list_, ""));
  EXPECT_EQ(Shown(), "");
}

TEST_F(HintDisplayWin32Test, TheTipIsAPlainBorderedTopmostPopupBelowThePointer) {
  const HWND tip = hints_.TipWindow();
  testing::MovePointer(hinted_, 10, 12);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "Options");

  const LONG_PTR style = GetWindowLongPtrW(tip, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(tip, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_CHILD));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no task-bar button";
  EXPECT_NE(GetActiveWindow(), tip);
  EXPECT_EQ(SendMessageW(tip, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "clicks go through";

  // 20 px below the pointer's hot spot, at its left.
  POINT pointer{10, 12};
  ClientToScreen(hinted_, &pointer);
  const RECT place = testing::ScreenRect(tip);
  EXPECT_EQ(place.left, pointer.x);
  EXPECT_EQ(place.top, pointer.y + 20);

  // As wide and high as its text in the hint font, with the border and no margins.
  HDC dc = GetDC(tip);
  SelectObject(dc, fonts_.Hint());
  SIZE text{};
  GetTextExtentPoint32W(dc, L"Options", 7, &text);
  ReleaseDC(tip, dc);
  const SIZE client = testing::ClientSize(tip);
  EXPECT_EQ(client.cx, text.cx + 2);
  EXPECT_EQ(client.cy, text.cy + 2);

  const std::vector<Rgb> pixels = testing::Painted(tip);
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * client.cx + x]; };
  EXPECT_EQ(at(0, 0), 0x000000u) << "a one-pixel black border";
  EXPECT_EQ(at(client.cx - 1, client.cy - 1), 0x000000u);
  EXPECT_EQ(at(1, 1), 0xFFFFFFu) << "white inside";
  int black = 0;
  int other = 0;
  for (int y = 1; y < client.cy - 1; ++y) {
    for (int x = 1; x < client.cx - 1; ++x) {
      black += at(x, y) == 0x000000u ? 1 : 0;
      other += at(x, y) != 0x000000u && at(x, y) != 0xFFFFFFu ? 1 : 0;
    }
  }
  EXPECT_GT(black, 20) << "black text";
  // Font smoothing may blend the text's edges; the tip has no other colour.
  EXPECT_LT(other, black);
}

TEST_F(HintDisplayWin32Test, ATipThatWouldLeaveTheWorkAreaAtTheBottomShowsAboveThePointer) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(panel_.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  // The panel at the work area's bottom right corner, the list's bottom on the work area's, the
  // pointer on its last pixel row and 18 px from the right edge.
  SetWindowPos(panel_.Handle(), nullptr, monitor.rcWork.right - 127, monitor.rcWork.bottom - 40, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  testing::MovePointer(list_, 59, 39);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "first item");
  POINT pointer{59, 39};
  ClientToScreen(list_, &pointer);
  const RECT place = testing::ScreenRect(hints_.TipWindow());
  ASSERT_EQ(pointer.y, monitor.rcWork.bottom - 1);
  EXPECT_EQ(place.bottom, pointer.y - 1) << "its last row one above the pointer's";
  EXPECT_EQ(place.right, monitor.rcWork.right) << "moved left to end on the work area's edge";
  EXPECT_LT(place.left, pointer.x);
}

}  // namespace
}  // namespace quillbrook
