// panel_window_win32_tests.cpp: the panel window and its controls, against the control table, with
// its timers on the virtual clock.
#include "ui/win32/panel_window_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/virtual_clock.h"
#include "tests/ui/win32/message_pump.h"
#include "ui/control_layout.h"
#include "ui/win32/drop_down_list_win32.h"
#include "ui/win32/hex_path_edit_win32.h"
#include "ui/win32/image_button_win32.h"
#include "ui/win32/info_link_win32.h"
#include "ui/win32/panel_views_win32.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/status_picture_win32.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Reads the class name into a 64-character buffer, so a longer name comes back cut short. The
// buffer starts zeroed, so a failed call yields an empty string.
std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8FromWide(name);
}

// Reads the window text the same way, cut at 255 characters. The captions and control texts read
// here are all well under that.
std::string TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return Utf8FromWide(text);
}

// The control's place in the client area.
RECT PlaceIn(HWND control, HWND clientArea) {
  // GetWindowRect gives screen coordinates. Mapping both corners, the RECT's two POINTs, into the
  // client area gives the control's offset and size there, so left and top can be compared
  // directly with the layout table.
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, clientArea, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Every bit of the mask must be set. A style made of several bits, such as CBS_DROPDOWNLIST,
// passes only when the whole value is present, not just one of its bits.
bool HasStyle(HWND window, LONG_PTR style) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style;
}

// A bitmap's pixels as 32-bit colours, top row first; empty for no bitmap.
std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap) {
  // Any failure gives an empty vector, which the bitmap comparisons below report as an error. The
  // bitmap's own width and height size the request.
  BITMAP size{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof size, &size) == 0) {
    return {};
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size.bmWidth;
  // A negative height asks GetDIBits for a top-down layout, so entry 0 is the top-left pixel. A 16
  // by 16 bitmap fills 256 entries.
  format.bmiHeader.biHeight = -size.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.bmWidth) *
                                    static_cast<std::size_t>(size.bmHeight));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(),
                             &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // GetDIBits returns how many rows it copied. Anything short of the full height is dropped, so
  // half a picture is never compared.
  return rows == size.bmHeight ? pixels : std::vector<std::uint32_t>{};
}

// Each test gets a fresh panel wired to counters and recorders, so a test can read what it expects
// of the events straight from these members.
class PanelWindowTest : public ::testing::Test {
 protected:
  // window_ is built in the initializer list from clock_ and Events(). This works only because the
  // clock and the recorders are declared before window_ and so already exist.
  PanelWindowTest() : window_(clock_, Events()) {}

  // Each callback captures this and appends to a member, so the order of entries is the order in
  // which the window raised the events.
  PanelWindowWin32::Events Events() {
    PanelWindowWin32::Events events;
    events.closeRequested = [this] { ++closeRequests_; };
    events.sessionEnding = [this] { ++sessionEnds_; };
    events.clicked = [this](std::size_t index) { clicked_.push_back(index); };
    events.userSelected = [this](std::size_t index) { selected_.push_back(index); };
    events.hexPathEdited = [this](const std::string& text) { edits_.push_back(text); };
    events.filesDropped = [this](const std::vector<std::string>& paths) {
      drops_.push_back(paths);
    };
    return events;
  }

  // Maps a control name from the layout table to its index, the same number the clicked and
  // userSelected events report.
  static std::size_t Index(std::string_view name) { return PanelWindowWin32::IndexOf(name); }

  // Drives the window's timers: nothing time-based happens until a test calls Advance.
  testing::VirtualClock clock_;
  int closeRequests_ = 0;
  int sessionEnds_ = 0;
  std::vector<std::size_t> clicked_;
  std::vector<std::size_t> selected_;
  std::vector<std::string> edits_;
  std::vector<std::vector<std::string>> drops_;
  // Declared last so it is destroyed first, while the recorders its callbacks write to are still
  // alive.
  PanelWindowWin32 window_;
};

TEST_F(PanelWindowTest, IsAHiddenCentredOwnedWindowOfTheDesignSizeOpaqueAndNotOnTop) {
  HWND panel = window_.Handle();
  EXPECT_EQ(ClassOf(panel), "QuillbrookPanel");
  EXPECT_EQ(TextOf(panel), "Quillbrook");
  EXPECT_EQ(FindWindowW(L"QuillbrookPanel", L"Quillbrook"), panel);
  EXPECT_FALSE(IsWindowVisible(panel));
  // A thin border, no title bar, no sizing border, no boxes.
  EXPECT_EQ(GetWindowLongPtrW(panel, GWL_STYLE) &
                (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_BORDER);
  // The system adds WS_EX_WINDOWEDGE to every window with a dialog frame, whatever it is asked.
  EXPECT_EQ(GetWindowLongPtrW(panel, GWL_EXSTYLE) &
                (WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW |
                 WS_EX_CLIENTEDGE | WS_EX_APPWINDOW),
            WS_EX_DLGMODALFRAME);
  // No task-bar button: owned by a tool window that is never shown.
  HWND owner = GetWindow(panel, GW_OWNER);
  // ASSERT, because the owner's styles are read next and would be meaningless for a null owner.
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_FALSE(IsWindowVisible(owner));

  // The centred place is half the spare screen. On a 1920 by 1080 screen that is left (1920 - 127)
  // / 2 = 896 and top (1080 - 220) / 2 = 430, with integer division dropping the half pixel.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(window_.OuterRect(),
            (WindowRect{(screenWidth - 127) / 2, (screenHeight - 220) / 2, 127, 220}));
  // The controls' area is the whole client area inside the frame.
  EXPECT_EQ(GetParent(window_.ClientArea()), panel);
  RECT inside{};
  GetClientRect(panel, &inside);
  // A client width between 0 and 127 shows that the frame takes some pixels but not the whole
  // window.
  EXPECT_GT(inside.right, 0);
  EXPECT_LT(inside.right, 127) << "inside a frame";
  // The controls' area must start at the client origin and reach its far corner, so no part of the
  // client area lies outside it.
  const RECT area = PlaceIn(window_.ClientArea(), panel);
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, inside.right);
  EXPECT_EQ(area.bottom, inside.bottom);
}

TEST_F(PanelWindowTest, OverlayPutsItOnTopAndSeeThrough) {
  // The overlay makes the window topmost and layered with alpha 180 of 255, so it is partly
  // see-through. The width check afterwards shows the rectangle is untouched.
  window_.ApplyOverlay();
  const LONG_PTR extended = GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE);
  EXPECT_NE(extended & WS_EX_TOPMOST, 0);
  EXPECT_NE(extended & WS_EX_LAYERED, 0);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window_.Handle(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 180);
  EXPECT_NE(flags & LWA_ALPHA, 0u);
  EXPECT_EQ(window_.OuterRect().width, 127) << "the overlay changes neither place nor size";
}

TEST_F(PanelWindowTest, EveryControlOfTheTableIsThereOfItsKindAtItsPlaceWithItsId) {
  // Walks every row of the layout table. The row index i is also the control's index, so its
  // dialog id must be 1000 + i, for instance 1003 for row 3.
  for (std::size_t i = 0; i < kControlLayout.size(); ++i) {
    const ControlLayout& layout = kControlLayout[i];
    SCOPED_TRACE(std::string(layout.name));
    HWND control = window_.Control(i);
    // ASSERT, because every later check in this row reads the handle.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetDlgCtrlID(control), 1000 + static_cast<int>(i));
    EXPECT_EQ(GetParent(control), window_.ClientArea());
    // A control's WS_VISIBLE bit must match the table's shown flag.
    EXPECT_EQ(HasStyle(control, WS_VISIBLE), layout.shown);
    const RECT place = PlaceIn(control, window_.ClientArea());
    EXPECT_EQ(place.left, layout.x);
    EXPECT_EQ(place.top, layout.y);
    if (layout.kind == ControlKind::kInfoLink) {
      // Sized by its text, inside the frame.
      RECT inside{};
      GetClientRect(window_.ClientArea(), &inside);
      EXPECT_GT(place.right - place.left, 0);
      EXPECT_LE(place.right, inside.right);
      EXPECT_GT(place.bottom - place.top, 0);
    } else {
      EXPECT_EQ(place.right - place.left, layout.width);
      EXPECT_EQ(place.bottom - place.top, layout.height);
    }
    // The status picture always has a tooltip, even when its row gives no hint, and its tip text
    // must then be empty. Every other control has a tip only when its row gives a hint.
    const bool tipped = !layout.hint.empty() || layout.kind == ControlKind::kStatusPicture;
    EXPECT_EQ(window_.Hints().HasTip(control), tipped);
    if (tipped) {
      EXPECT_EQ(window_.Hints().Hint(control), std::string(layout.hint));
    }
    switch (layout.kind) {
      case ControlKind::kStatusPicture:
        EXPECT_EQ(control, window_.StatusPicture().Handle());
        break;
      case ControlKind::kButton:
        EXPECT_EQ(ClassOf(control), "Button");
        // BS_TYPEMASK isolates the button type, which must be owner-drawn so the button paints its
        // own pictures.
        EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_NE(window_.Button(i).CurrentPicture(), nullptr) << "its picture is in the resources";
        break;
      case ControlKind::kLabel:
        EXPECT_EQ(ClassOf(control), "Static");
        EXPECT_EQ(TextOf(control), std::string(layout.text));
        break;
      case ControlKind::kDropDownList:
        EXPECT_EQ(ClassOf(control), "ComboBox");
        EXPECT_TRUE(HasStyle(control, CBS_DROPDOWNLIST));
        // Lists start with no items; they are filled later.
        EXPECT_EQ(SendMessageW(control, CB_GETCOUNT, 0, 0), 0);
        break;
      case ControlKind::kHexPathEdit: {
        EXPECT_EQ(ClassOf(control), "Edit");
        wchar_t cue[64] = {};
        // EM_GETCUEBANNER succeeds only when a cue banner is set. The banner comes from the row's
        // text, while the field itself starts empty.
        ASSERT_TRUE(SendMessageW(control, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64));
        EXPECT_EQ(Utf8FromWide(cue), std::string(layout.text));
        EXPECT_EQ(TextOf(control), "");
        break;
      }
      case ControlKind::kInfoLink:
        EXPECT_EQ(ClassOf(control), "Static");
        EXPECT_EQ(TextOf(control), "avrdudes.github.io");
        break;
    }
  }
}

TEST_F(PanelWindowTest, HeightsChangeOnlyAsTheOperationsSayKeepingLeftTopAndWidth) {
  // Each step names an action, the outer height it must leave and whether the window then counts
  // as expanded.
  struct Step {
    const char* what;
    std::function<void(PanelWindowWin32&, testing::VirtualClock&)> action;
    int height;
    bool expanded;
  };
  const auto start = [](PanelWindowWin32& w, testing::VirtualClock&) { w.StartCollapseTimer(); };
  // Returns a step action that moves the virtual clock by the given span, letting any timer due
  // within it fire.
  const auto advance = [](std::chrono::milliseconds span) {
    return [span](PanelWindowWin32&, testing::VirtualClock& clock) { clock.Advance(span); };
  };
  const auto toggle = [](PanelWindowWin32& w, testing::VirtualClock&) { w.ToggleExpanded(); };
  const auto expand = [](PanelWindowWin32& w, testing::VirtualClock&) { w.ExpandWindow(); };
  const auto collapse = [](PanelWindowWin32& w, testing::VirtualClock&) { w.CollapseWindow(); };
  const auto saved212 = [](PanelWindowWin32& w, testing::VirtualClock&) {
    w.SetOuterRect({40, 30, 127, 212});
  };
  // Each run starts from a fresh window; heights are 220 as built, 56 collapsed and 212 expanded.
  // Run one traces the timer: after 99 ms the height is still 220, and one more millisecond
  // reaches 100 ms and collapses it to 56. Run two shows the timer still collapsing after a toggle
  // has expanded the window. Run three keeps a saved 212 until the timer fires. Run four shows
  // repeated expand or collapse changing nothing.
  const std::vector<std::vector<Step>> runs = {
      {{"collapse timer started", start, 220, false},
       {"99 ms", advance(99ms), 220, false},
       {"100 ms", advance(1ms), 56, false},
       {"options", toggle, 212, true},
       {"options again", toggle, 56, false}},
      {{"collapse timer started", start, 220, false},
       {"options within the first 100 ms", toggle, 212, true},
       {"timer runs out", advance(100ms), 56, false},
       {"options", toggle, 212, true}},
      {{"shown with a saved height of 212", saved212, 212, false},
       {"collapse timer started", start, 212, false},
       {"timer runs out", advance(100ms), 56, false}},
      {{"expand", expand, 212, true},
       {"expand again", expand, 212, true},
       {"collapse", collapse, 56, false},
       {"collapse again", collapse, 56, false}},
  };
  for (const std::vector<Step>& run : runs) {
    testing::VirtualClock clock;
    // Empty Events: these runs only read geometry, so no callbacks are needed.
    PanelWindowWin32 window(clock, {});
    for (const Step& step : run) {
      SCOPED_TRACE(step.what);
      const WindowRect before = window.OuterRect();
      step.action(window, clock);
      const WindowRect after = window.OuterRect();
      EXPECT_EQ(after.height, step.height);
      EXPECT_EQ(window.Expanded(), step.expanded);
      // A saved rectangle moves the window, so only steps whose name contains "saved" skip the
      // check that left and top stay put.
      if (std::string(step.what).find("saved") == std::string::npos) {
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
      }
      EXPECT_EQ(after.width, 127);
      RECT inside{};
      GetClientRect(window.Handle(), &inside);
      RECT area{};
      GetClientRect(window.ClientArea(), &area);
      EXPECT_EQ(area.bottom, inside.bottom) << "the controls' area follows the window";
      // The client bottom must stay within 10 pixels of the outer height, for example above 46
      // when collapsed to 56, so the frame cannot swallow the controls.
      EXPECT_GT(area.bottom, step.height - 10);
    }
  }
}

TEST_F(PanelWindowTest, ASavedPlaceIsTakenWhereAScreenShowsItElseTheWindowStaysCentred) {
  const WindowRect centred = window_.OuterRect();
  // A place far off any screen is refused, which leaves the centred rectangle unchanged, its 220
  // height included.
  window_.ApplySavedRect({-10000, -10000, 127, 212});
  EXPECT_EQ(window_.OuterRect(), centred);
  // Half over the left edge: the user put it there.
  window_.ApplySavedRect({-60, 10, 127, 212});
  // A place partly off screen is taken whole, height 212 included: 67 of its 127 columns lie right
  // of x = 0.
  EXPECT_EQ(window_.OuterRect(), (WindowRect{-60, 10, 127, 212}));
}

TEST_F(PanelWindowTest, ButtonsReportTheirClicksTheOptionsButtonTogglesAndCloseAsksToClose) {
  window_.Show();
  const std::size_t addType = Index("AddTypeButton");
  // BM_CLICK reaches the button like a real click. clicked reports the table index of each button
  // in the order they were pressed.
  SendMessageW(window_.Control(addType), BM_CLICK, 0, 0);
  SendMessageW(window_.Control(Index("RescanPortsButton")), BM_CLICK, 0, 0);
  EXPECT_THAT(clicked_, ElementsAre(addType, Index("RescanPortsButton")));

  // The options button expands the window itself and raises no clicked event.
  SendMessageW(window_.Control(Index("OptionsButton")), BM_CLICK, 0, 0);
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(clicked_.size(), 2u) << "the options button is the window's own";

  SendMessageW(window_.Control(Index("CloseButton")), BM_CLICK, 0, 0);
  // The count is read after pending messages are pumped, so a close request that travels through
  // the message queue is counted too.
  testing::PumpPendingMessages();
  EXPECT_EQ(closeRequests_, 1);
  EXPECT_TRUE(IsWindow(window_.Handle())) << "the program decides when the window goes";
  // A WM_CLOSE from outside also only raises closeRequested; the window is still not destroyed.
  SendMessageW(window_.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(closeRequests_, 2);

  EXPECT_EQ(SendMessageW(window_.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE)
      << "the panel never holds the session up";
  // WM_ENDSESSION with FALSE means the session goes on, so no event is raised. With TRUE,
  // sessionEnding fires once and closeRequested stays at 2.
  SendMessageW(window_.Handle(), WM_ENDSESSION, FALSE, 0);
  EXPECT_EQ(sessionEnds_, 0) << "a session end that was called off";
  SendMessageW(window_.Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(sessionEnds_, 1);
  EXPECT_EQ(closeRequests_, 2);
}

TEST_F(PanelWindowTest, AnImageButtonShowsThePictureOfItsLook) {
  ImageButtonWin32& button = window_.Button(Index("OptionsButton"));
  HWND control = button.Handle();
  window_.Show();
  using Look = ImageButtonWin32::Look;
  // Taken before any message, so each later picture can be compared with the resting one.
  const HBITMAP normal = button.CurrentPicture();
  struct Step {
    const char* what;
    UINT message;
    WPARAM wParam;
    Look look;
  };
  const Step steps[] = {
      {"pointer over it", WM_MOUSEMOVE, 0, Look::kMouseOver},
      {"held down", BM_SETSTATE, TRUE, Look::kPressed},
      {"let go", BM_SETSTATE, FALSE, Look::kMouseOver},
      {"pointer gone", WM_MOUSELEAVE, 0, Look::kNormal},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The pointer at (5, 5) lies inside the button. BM_SETSTATE FALSE comes before any leave
    // message, so the look returns to mouse-over rather than normal.
    SendMessageW(control, step.message, step.wParam, MAKELPARAM(5, 5));
    EXPECT_EQ(button.CurrentLook(), step.look);
    EXPECT_EQ(button.CurrentPicture() == normal, step.look == Look::kNormal);
  }
}

// Which bitmap each button shows in each look, written down here rather than taken from the layout
// table the window is built from: a wrong number in that table must not pass as right.
TEST_F(PanelWindowTest, EachImageButtonShowsItsOwnBitmapInEachLook) {
  // Each number is an offset added to QUILLBROOK_BITMAP_BASE to form a resource id.
  const struct {
    const char* name;
    int normal, mouseOver, pressed;  // BITMAP<n>
  } table[] = {
      {"CloseButton", 0, 1, 2},          {"OptionsButton", 3, 4, 5},
      {"AutoFlashButton", 7, 8, 9},      {"ManualFlashButton", 10, 11, 12},
      {"LogShownButton", 13, 14, 15},    {"NoLogButton", 16, 17, 18},
      {"RescanPortsButton", 19, 20, 21}, {"AddTypeButton", 23, 24, 25},
  };
  // The table must have one row per button in the layout, eight here, so a button added without a
  // row fails.
  const auto buttons = std::count_if(
      kControlLayout.begin(), kControlLayout.end(),
      [](const ControlLayout& layout) { return layout.kind == ControlKind::kButton; });
  EXPECT_EQ(buttons, std::ssize(table));
  // Loads the resource as a DIB section, reads its pixels and frees the handle at once. Comparing
  // pixels rather than handles holds whatever copy the button keeps.
  const auto bitmap = [](int number) {
    HBITMAP file = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUILLBROOK_BITMAP_BASE + number),
                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    std::vector<std::uint32_t> pixels = PixelsOf(file);
    DeleteObject(file);
    EXPECT_FALSE(pixels.empty()) << "BITMAP" << number;
    return pixels;
  };
  window_.Show();
  using Look = ImageButtonWin32::Look;
  for (const auto& expected : table) {
    SCOPED_TRACE(expected.name);
    ImageButtonWin32& button = window_.Button(Index(expected.name));
    HWND control = button.Handle();
    // A mode button's partner is hidden until its mode changes; its looks are the same then.
    ShowWindow(control, SW_SHOWNOACTIVATE);
    const struct {
      const char* what;
      UINT message;
      WPARAM wParam;
      Look look;
      int picture;
    } steps[] = {
        {"pointer over it", WM_MOUSEMOVE, 0, Look::kMouseOver, expected.mouseOver},
        {"held down", BM_SETSTATE, TRUE, Look::kPressed, expected.pressed},
        {"let go", BM_SETSTATE, FALSE, Look::kMouseOver, expected.mouseOver},
        {"pointer gone", WM_MOUSELEAVE, 0, Look::kNormal, expected.normal},
    };
    // The resting picture is checked before any message, then each step's look and pixels in turn.
    EXPECT_EQ(PixelsOf(button.CurrentPicture()), bitmap(expected.normal)) << "normal";
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      SendMessageW(control, step.message, step.wParam, MAKELPARAM(5, 5));
      // ASSERT, because a wrong look makes the pixel comparison that follows meaningless; it ends
      // the whole test.
      ASSERT_EQ(button.CurrentLook(), step.look);
      EXPECT_EQ(PixelsOf(button.CurrentPicture()), bitmap(step.picture));
    }
  }
}

TEST_F(PanelWindowTest, TheLinkTurnsGreyUnderThePointerAndAClickOpensThePage) {
  InfoLinkWin32& link = window_.InfoLink();
  std::vector<std::string> opened;
  // The opener replaces the default one: it records each address and reports success, so no page
  // is really opened.
  link.SetOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  // The resting font handle is kept so the leave can be checked to restore the very same font, not
  // merely an equal one.
  const HFONT resting = link.CurrentFont();
  EXPECT_EQ(link.TextColour(), InfoLinkWin32::kRestingColour);
  SendMessageW(link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(link.TextColour(), InfoLinkWin32::kHoverColour);
  LOGFONTW font{};
  ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(link.Handle(), WM_GETFONT, 0, 0)),
                       sizeof(font), &font),
            0);
  EXPECT_TRUE(font.lfUnderline) << "underlined under the pointer";
  SendMessageW(link.Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(link.TextColour(), InfoLinkWin32::kRestingColour);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(link.Handle(), WM_GETFONT, 0, 0)), resting);

  // A press and a release at the same point inside the link form one click, which must pass the
  // link's address to the opener exactly once.
  SendMessageW(link.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_THAT(opened, ElementsAre("https://avrdudes.github.io/avrdude/"));
}

TEST_F(PanelWindowTest, TheOptionsButtonWaitsForItsTurn) {
  std::vector<std::function<void()>> waiting;
  // The turn function receives the reaction instead of running it. The test holds it in waiting
  // and runs it later, showing that the toggle happens only when its turn comes.
  window_.SetReactionTurn([&](std::function<void()> reaction) { waiting.push_back(reaction); });
  window_.Show();
  SendMessageW(window_.Control(Index("OptionsButton")), BM_CLICK, 0, 0);
  EXPECT_FALSE(window_.Expanded());
  ASSERT_EQ(waiting.size(), 1u);
  waiting.front()();
  EXPECT_TRUE(window_.Expanded());
}

// An HDROP as the shell hands it over: a DROPFILES header and the UTF-16 paths, each ended by a
// NUL, the list by another.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  // Each path is followed by a NUL, with a second NUL at the end: {"a", "bc"} gives 6 wide
  // characters, 12 bytes after the header.
  std::wstring list;
  for (const std::wstring& path : paths) {
    list += path;
    list += L'\0';
  }
  list += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // GHND allocates movable, zeroed memory, so the header fields not set here start at zero. pFiles
  // gives the list's offset from the header's start, and fWide marks the list as UTF-16.
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(PanelWindowTest, FilesDroppedOnceShownExpandTheWindowAndArriveWhole) {
  // One path with blanks and non-ASCII letters and one of over 300 characters, longer than
  // MAX_PATH, must both arrive unchanged as UTF-8.
  const std::vector<std::wstring> paths = {
      L"C:\\a dir with blanks\\blink \u00e4\u00f6\u00fc.hex",
      std::wstring(L"D:\\") + std::wstring(300, L'x') + L".hex"};
  EXPECT_FALSE(IsWindowVisible(window_.Handle()));
  // Files taken before Show are ignored, and the window does not yet accept dropped files.
  window_.TakeDroppedFiles({"C:\\early.hex"});
  EXPECT_TRUE(drops_.empty()) << "a window not yet shown takes no files";
  EXPECT_EQ(GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

  window_.Show();
  EXPECT_NE(GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  // The drop handle goes in as wParam, as in a WM_DROPFILES from the system. The first drop both
  // reports the paths and expands the window to 212.
  SendMessageW(window_.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  ASSERT_EQ(drops_.size(), 1u);
  EXPECT_THAT(drops_[0], ElementsAre(Utf8FromWide(paths[0]), Utf8FromWide(paths[1])));
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(window_.OuterRect().height, 212);

  SendMessageW(window_.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  EXPECT_EQ(drops_.size(), 2u);
  EXPECT_EQ(window_.OuterRect().height, 212) << "an expanded window stays as it is";
}

TEST_F(PanelWindowTest, OnlyTheUsersChoiceInAListRaisesItsEvent) {
  window_.Show();
  DropDownListWin32& list = window_.PortBox();
  HWND box = list.Handle();
  DropDownListViewWin32 view(list);
  view.Append("COM1");
  view.Append("COM3");
  view.Append("COM4");
  // Appending to a list with no selection selects the first item, as the expected text shows.
  EXPECT_EQ(view.Text(), "COM1") << "the first item of a list without selection is selected";
  view.Select(2);
  view.Select(-1);
  // SelectByText matches without regard to case, so "com3" finds "COM3".
  SelectByText(view, "com3");
  EXPECT_EQ(view.Text(), "COM3");
  view.Clear();
  EXPECT_EQ(view.Text(), "");
  view.Append("COM1");
  view.Append("COM3");
  EXPECT_TRUE(selected_.empty()) << "the program's own changes are no choice";

  // Keyboard input needs the focus on the box. Arrow keys then change the selection as a user
  // would, and each real change raises userSelected with the box's table index.
  SetFocus(box);
  ASSERT_EQ(GetFocus(), box);
  SendMessageW(box, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(view.Text(), "COM3");
  EXPECT_THAT(selected_, ElementsAre(Index("PortBox")));
  SendMessageW(box, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(selected_.size(), 1u) << "the last item stays: no change, no choice";
  SendMessageW(box, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(view.Text(), "COM1");
  EXPECT_EQ(selected_.size(), 2u);
}

TEST_F(PanelWindowTest, AWheelTurnChoosesOnlyInTheListThatHasTheFocus) {
  window_.Show();
  DropDownListWin32& list = window_.TypeBox();
  // The first appended item becomes selected, so "uno" shows before any wheel turn.
  list.Append("uno");
  list.Append("nano");
  HWND box = list.Handle();
  SetFocus(window_.HexPathEdit().Handle());
  // A turn towards the user: the next item.
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  // With the focus on the hex path field, the wheel over the list changes nothing and raises no
  // event.
  SendMessageW(box, WM_MOUSEWHEEL, down, 0);
  EXPECT_EQ(list.SelectedText(), "uno");
  EXPECT_TRUE(selected_.empty());
  EXPECT_NE(GetFocus(), box) << "the wheel takes no focus";

  SetFocus(box);
  // Once the list has the focus, the same turn moves to the next item and reports a user choice.
  SendMessageW(box, WM_MOUSEWHEEL, down, 0);
  EXPECT_EQ(list.SelectedText(), "nano");
  EXPECT_THAT(selected_, ElementsAre(Index("TypeBox")));
}

TEST_F(PanelWindowTest, AnItemsHintShowsForTheItemUnderThePointer) {
  DropDownListWin32& list = window_.PortBox();
  list.Append("COM1");
  list.Append("COM3");
  list.SetItemHint(1, "Arduino Uno (2341:0043)");
  // ListWindow is the drop-down's item list, which carries its own tooltip.
  HWND items = list.ListWindow();
  ASSERT_NE(items, nullptr);
  ASSERT_TRUE(window_.Hints().HasTip(items));
  const auto itemHeight = static_cast<int>(SendMessageW(items, LB_GETITEMHEIGHT, 0, 0));
  // Points at the vertical middle of a row: with 16-pixel rows, item 1 is at y = 16 + 8 = 24.
  const auto pointAt = [&](int item) { return MAKELPARAM(5, item * itemHeight + itemHeight / 2); };
  SendMessageW(items, WM_MOUSEMOVE, 0, pointAt(1));
  EXPECT_EQ(window_.Hints().Hint(items), "Arduino Uno (2341:0043)");
  SendMessageW(items, WM_MOUSEMOVE, 0, pointAt(0));
  // Item 0 has no hint yet, so the tip shows empty text.
  EXPECT_EQ(window_.Hints().Hint(items), "");
  // A hint set while its item is under the pointer is shown at once.
  list.SetItemHint(0, "built-in port");
  EXPECT_EQ(window_.Hints().Hint(items), "built-in port");
}

TEST_F(PanelWindowTest, TheHexPathFieldEchoesTypingAndEchoedSetsButNotSilentOnes) {
  HexPathEditWin32& edit = window_.HexPathEdit();
  HexPathEditViewWin32 view(edit);
  // Each case runs its action and lists, in order, exactly the hexPathEdited events it must raise.
  struct Case {
    const char* what;
    std::function<void()> action;
    std::vector<std::string> edits;  // the events it raises
  };
  const Case cases[] = {
      {"silent set", [&] { view.SetTextWithoutEcho("C:\\boards\\blink.hex"); }, {}},
      {"silent set of the same text",
       [&] { view.SetTextWithoutEcho("C:\\boards\\blink.hex"); },
       {}},
      // Typed where the caret was kept: at the start.
      {"typing after a silent set that changed nothing",
       [&] { SendMessageW(edit.Handle(), WM_CHAR, L'x', 0); },
       {"xC:\\boards\\blink.hex"}},
      {"echoed set", [&] { view.SetTextWithEcho("D:\\fw.hex"); }, {"D:\\fw.hex"}},
      {"echoed set of the same text", [&] { view.SetTextWithEcho("D:\\fw.hex"); }, {"D:\\fw.hex"}},
      {"silent set of non-ASCII text", [&] { view.SetTextWithoutEcho("C:\\\xc3\xa4\\b.hex"); }, {}},
  };
  // Puts the caret at the start, so the character typed later lands before the text.
  SendMessageW(edit.Handle(), EM_SETSEL, 0, 0);
  // edits_ is cleared for each case so its events are judged alone. The final check shows that the
  // UTF-8 bytes of the last silent set come back unchanged.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    edits_.clear();
    test.action();
    EXPECT_EQ(edits_, test.edits);
  }
  EXPECT_EQ(view.Text(), "C:\\\xc3\xa4\\b.hex");
}

TEST_F(PanelWindowTest, SettingTheHexPathKeepsTheCaretAtTheSelectionsStart) {
  HexPathEditWin32& edit = window_.HexPathEdit();
  // In both set modes, a selection from 2 to 4 over "abcdef" collapses to a caret at 2, its start,
  // once the new text is in.
  for (const bool echo : {false, true}) {
    SCOPED_TRACE(echo ? "with echo" : "without echo");
    edit.SetTextWithoutEcho("abcdef");
    SendMessageW(edit.Handle(), EM_SETSEL, 2, 4);
    if (echo) {
      edit.SetTextWithEcho("uvwxyz");
    } else {
      edit.SetTextWithoutEcho("uvwxyz");
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
  }
}

TEST_F(PanelWindowTest, TheModeButtonsViewShowsAndHidesEachButton) {
  // Each mode button is shown, then hidden, then all the others are shown, which must leave it
  // hidden.
  ModeButtonsViewWin32 view(window_);
  const std::pair<ModeButton, const char*> buttons[] = {
      {ModeButton::kAutoFlash, "AutoFlashButton"},
      {ModeButton::kManualFlash, "ManualFlashButton"},
      {ModeButton::kLogShown, "LogShownButton"},
      {ModeButton::kNoLog, "NoLogButton"},
  };
  for (const auto& [button, name] : buttons) {
    SCOPED_TRACE(name);
    HWND control = window_.Control(Index(name));
    view.SetModeButtonVisible(button, true);
    EXPECT_TRUE(HasStyle(control, WS_VISIBLE));
    view.SetModeButtonVisible(button, false);
    EXPECT_FALSE(HasStyle(control, WS_VISIBLE));
    for (const auto& [other, otherName] : buttons) {
      if (other != button) {
        view.SetModeButtonVisible(other, true);
      }
    }
    EXPECT_FALSE(HasStyle(control, WS_VISIBLE)) << "the others leave it alone";
  }
}

}  // namespace
}  // namespace quillbrook
