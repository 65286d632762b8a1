// status_picture_win32_tests.cpp: the status picture window paints the frames of the state's GIF
// in order on the virtual clock, the progress mark over them and white where nothing can be read;
// a click is a press and a release on it.
#include "ui/win32/status_picture_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "gif_reference.h"
#include "tests/support/virtual_clock.h"
#include "tests/ui/win32/window_test_helpers.h"
#include "ui/progress_mark.h"
#include "ui/win32/control_fonts_win32.h"
#include "ui/win32/hint_display_win32.h"
#include "ui/win32/status_animation_win32.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;

StatusFrame ReferenceFrame(FlashState state, int index) {
  const testing::ReferenceGif& gif = testing::kReferenceGifs[static_cast<int>(state)];
  StatusFrame frame;
  for (int y = 0; y < StatusFrame::kSize; ++y) {
    for (int x = 0; x < StatusFrame::kSize; ++x) {
      frame.Set(x, y, gif.pixels[(index * StatusFrame::kSize + y) * StatusFrame::kSize + x]);
    }
  }
  return frame;
}

class StatusPictureWin32Test : public ::testing::Test {
 protected:
  // The 50x50 picture as the window paints it on screen, and as it prints itself.
  StatusFrame OnScreen() const {
    return testing::TopLeft(testing::Painted(picture_.Handle()), StatusFrame::kSize,
                            StatusFrame::kSize);
  }
  StatusFrame Printed() const {
    return testing::TopLeft(testing::Printed(picture_.Handle()), StatusFrame::kSize,
                            StatusFrame::kSize);
  }

  quillbrook::testing::VirtualClock clock_;
  testing::TestPanel panel_{100, 100, 127, 56};
  ControlFontsWin32 fonts_;
  HintDisplayWin32 hints_{clock_, fonts_.Hint()};
  int clicks_ = 0;
  // Wholly inside the panel, so that every pixel of it can be read back from the screen.
  StatusPictureWin32 picture_{panel_.Handle(), 0, 0, [this] { ++clicks_; }};
  StatusAnimationWin32 animation_{picture_, hints_, clock_};
};

TEST_F(StatusPictureWin32Test, IsAFiftyPixelSquareChildAtItsPlaceAndWhiteBeforeAnyFrame) {
  EXPECT_EQ(OnScreen(), StatusFrame());
  // Where the panel puts it: two pixels of it beyond the panel's top and left edges.
  StatusPictureWin32 corner(panel_.Handle(), -2, -2, [] {});
  ASSERT_NE(corner.Handle(), nullptr);
  EXPECT_EQ(GetParent(corner.Handle()), panel_.Handle());
  EXPECT_TRUE(GetWindowLongPtrW(corner.Handle(), GWL_STYLE) & WS_CHILD);
  RECT place;
  GetWindowRect(corner.Handle(), &place);
  MapWindowPoints(HWND_DESKTOP, panel_.Handle(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, -2);
  EXPECT_EQ(place.top, -2);
  EXPECT_EQ(place.right - place.left, 50);
  EXPECT_EQ(place.bottom - place.top, 50);
}

TEST_F(StatusPictureWin32Test, FlashingPaintsItsFiveFramesInOrderAndLoopsWithoutEnd) {
  const int frames = testing::kReferenceGifs[static_cast<int>(FlashState::kFlashing)].frames;
  ASSERT_EQ(frames, 5);
  animation_.ShowStatusPicture(FlashState::kFlashing);
  EXPECT_EQ(OnScreen(), ReferenceFrame(FlashState::kFlashing, 0));
  clock_.Advance(199ms);
  EXPECT_EQ(OnScreen(), ReferenceFrame(FlashState::kFlashing, 0));
  for (int lap = 0; lap < 2; ++lap) {
    for (int i = 1; i <= frames; ++i) {
      clock_.Advance(200ms);
      EXPECT_EQ(OnScreen(), ReferenceFrame(FlashState::kFlashing, i % frames))
          << "lap " << lap << ", frame " << i;
    }
  }
  // Shown again, it starts over; the step that was due is not taken.
  clock_.Advance(100ms);
  animation_.ShowStatusPicture(FlashState::kFlashing);
  EXPECT_EQ(OnScreen(), ReferenceFrame(FlashState::kFlashing, 0));
  clock_.Advance(199ms);
  EXPECT_EQ(OnScreen(), ReferenceFrame(FlashState::kFlashing, 0));
  clock_.Advance(1ms);
  EXPECT_EQ(Printed(), ReferenceFrame(FlashState::kFlashing, 1));
}

TEST_F(StatusPictureWin32Test, StillPicturesStayAndEndTheAnimation) {
  for (const FlashState state : {FlashState::kNoChanges, FlashState::kChangesDetected,
                                 FlashState::kDone, FlashState::kFailed}) {
    animation_.ShowStatusPicture(FlashState::kFlashing);
    clock_.Advance(300ms);
    animation_.ShowStatusPicture(state);
    clock_.Advance(5000ms);
    EXPECT_EQ(OnScreen(), ReferenceFrame(state, 0)) << static_cast<int>(state);
    EXPECT_EQ(animation_.PictureError(state), "");
  }
}

TEST_F(StatusPictureWin32Test, TheProgressMarkGrowsOverTheFramesUntilTheNextState) {
  animation_.ShowStatusPicture(FlashState::kFlashing);
  const auto markLength = [&] {
    const StatusFrame shown = OnScreen();
    int length = 0;
    for (int x = 0; x < StatusFrame::kSize; ++x) {
      length += shown.At(x, kProgressTop + 1) == kProgressColour ? 1 : 0;
    }
    return length;
  };
  EXPECT_EQ(markLength(), 0);
  animation_.ShowProgress(25);
  const int quarter = markLength();
  animation_.ShowProgress(100);
  EXPECT_EQ(markLength(), StatusFrame::kSize - kProgressLeft);
  EXPECT_EQ(quarter, (StatusFrame::kSize - kProgressLeft) / 4);
  // Over the next frame as well; the drawn picture is the frame with the mark over it.
  clock_.Advance(400ms);
  StatusFrame expected = ReferenceFrame(FlashState::kFlashing, 2);
  DrawProgressMark(expected, 100);
  EXPECT_EQ(OnScreen(), expected);
  animation_.ShowStatusPicture(FlashState::kDone);
  EXPECT_EQ(markLength(), 0);
  EXPECT_EQ(picture_.Progress(), StatusIndicatorView::kNoProgress);
}

TEST_F(StatusPictureWin32Test, APictureThatCannotBeReadShowsWhiteAndSaysWhy) {
  // A module without the GIFs among its resources.
  StatusAnimationWin32 without(picture_, hints_, clock_, GetModuleHandleW(L"kernel32.dll"));
  animation_.ShowStatusPicture(FlashState::kFlashing);
  without.ShowStatusPicture(FlashState::kDone);
  EXPECT_EQ(OnScreen(), StatusFrame());
  EXPECT_NE(without.PictureError(FlashState::kDone), "");
  EXPECT_EQ(without.PictureError(FlashState::kFailed), "") << "not tried yet";
}

TEST_F(StatusPictureWin32Test, TheHintGoesToThePicturesTooltip) {
  hints_.AddTip(picture_.Handle(), "No changes");
  animation_.SetStatusHint("Changes detected!");
  EXPECT_EQ(hints_.Hint(picture_.Handle()), "Changes detected!");
}

TEST_F(StatusPictureWin32Test, AClickIsAPressAndAReleaseOnThePicture) {
  const HWND window = picture_.Handle();
  const struct {
    const char* why;
    POINT press;
    POINT release;
    int clicks;
  } cases[] = {
      {"press and release inside", {10, 10}, {40, 40}, 1},
      {"released outside: taken back", {10, 10}, {60, 10}, 0},
      {"released left of it: taken back", {10, 10}, {-1, 10}, 0},
  };
  for (const auto& c : cases) {
    clicks_ = 0;
    testing::Press(window, c.press.x, c.press.y);
    EXPECT_EQ(clicks_, 0) << c.why << ": not on the press";
    EXPECT_EQ(GetCapture(), window) << c.why << ": the release comes here wherever it is";
    testing::Release(window, c.release.x, c.release.y);
    EXPECT_EQ(clicks_, c.clicks) << c.why;
    EXPECT_EQ(GetCapture(), nullptr) << c.why;
  }
  // A release without its press is no click.
  testing::Release(window, 10, 10);
  EXPECT_EQ(clicks_, 0);
}

TEST(StatusPictureWin32, ItsWindowGoesWithItAndOutlivingItsWindowIsSafe) {
  testing::TestPanel panel(100, 100, 127, 56);
  HWND window = nullptr;
  {
    StatusPictureWin32 picture(panel.Handle(), 0, 0, [] {});
    window = picture.Handle();
    ASSERT_TRUE(IsWindow(window));
  }
  EXPECT_FALSE(IsWindow(window));

  StatusPictureWin32 picture(panel.Handle(), 0, 0, [] {});
  DestroyWindow(picture.Handle());
  EXPECT_EQ(picture.Handle(), nullptr);
  picture.ShowFrame(StatusFrame());
  picture.ShowProgress(50);
  EXPECT_EQ(picture.Progress(), 50);
}

}  // namespace
}  // namespace quillbrook
