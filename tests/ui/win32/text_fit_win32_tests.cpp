// text_fit_win32_tests.cpp: a static label too wide for its place shrinks its font in half points,
// then is cut short with an ellipsis; one that fits is left alone.
#include "ui/win32/text_fit_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/win32/window_test_helpers.h"
#include "ui/text_fitting.h"

namespace quillbrook {
namespace {

// The label's text in its font, as the fitting measures it.
int TextWidth(HWND label) {
  const std::wstring text = [&] {
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    buffer.resize(static_cast<std::size_t>(
        GetWindowTextW(label, buffer.data(), static_cast<int>(buffer.size()))));
    return buffer;
  }();
  HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  return size.cx;
}

double PointSize(HWND label, const ControlFontsWin32& fonts) {
  return fonts.PointSizeOf(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)))
      .value_or(-1.0);
}

TEST(TextFitWin32, AFittingLabelIsLeftAloneAWideOneShrinksThenIsCutShort) {
  testing::TestPanel panel(100, 100, 300, 60);
  ControlFontsWin32 fonts;
  const std::string text = "avrdudes.github.io";
  HWND label = testing::MakeControl(panel.Handle(), L"STATIC", L"avrdudes.github.io", 0, 0, 200, 20,
                                    SS_LEFT | SS_NOPREFIX);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Control()), FALSE);
  const int natural = TextWidth(label);
  ASSERT_GT(natural, 40);

  EXPECT_FALSE(FitLabelText(label, natural, fonts));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), fonts.Control());
  EXPECT_EQ(testing::WindowTextUtf8(label), text);

  // A little too wide: a smaller size of the same face fits, if the face has one; a face of fixed
  // sizes cuts the text instead.
  ASSERT_TRUE(FitLabelText(label, natural - 3, fonts));
  EXPECT_LE(TextWidth(label), natural - 3);
  EXPECT_LT(PointSize(label, fonts), 8.0);
  EXPECT_GE(PointSize(label, fonts), kSmallestFittedPointSize);
  const std::string shrunk = testing::WindowTextUtf8(label);
  EXPECT_TRUE(shrunk == text || shrunk.ends_with("\u2026")) << shrunk;

  // Far too wide: the smallest size, and the text cut short with an ellipsis.
  ASSERT_TRUE(FitLabelText(label, natural / 3, fonts));
  EXPECT_EQ(PointSize(label, fonts), kSmallestFittedPointSize);
  EXPECT_LE(TextWidth(label), natural / 3);
  const std::string cut = testing::WindowTextUtf8(label);
  ASSERT_TRUE(cut.ends_with("\u2026")) << cut;
  EXPECT_TRUE(text.starts_with(cut.substr(0, cut.size() - 3))) << cut;
  EXPECT_GT(cut.size(), 3u) << "some of the text is kept";
}

TEST(ControlFontsWin32, GivesItsFacesAndKeepsOneFontPerSize) {
  ControlFontsWin32 fonts;
  const struct {
    HFONT font;
    const wchar_t* face;
  } cases[] = {{fonts.Control(), L"MS Sans Serif"}, {fonts.Hint(), L"Tahoma"}};
  for (const auto& c : cases) {
    LOGFONTW asked{};
    ASSERT_EQ(GetObjectW(c.font, sizeof(asked), &asked), static_cast<int>(sizeof(asked)));
    EXPECT_EQ(std::wstring(asked.lfFaceName), c.face);
    EXPECT_EQ(asked.lfWeight, FW_NORMAL);
    EXPECT_FALSE(asked.lfItalic);
    // 8 pt at the screen's resolution, as a character height.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(-asked.lfHeight, MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
  }
  EXPECT_EQ(fonts.ControlAt(8.0), fonts.Control());
  EXPECT_EQ(fonts.ControlAt(7.5), fonts.ControlAt(7.5));
  EXPECT_NE(fonts.ControlAt(7.5), fonts.ControlAt(7.0));
  EXPECT_EQ(fonts.PointSizeOf(fonts.ControlAt(6.5)), 6.5);
  EXPECT_EQ(fonts.PointSizeOf(nullptr), std::nullopt);
  LOGFONTW smaller{};
  GetObjectW(fonts.ControlAt(6.0), sizeof(smaller), &smaller);
  EXPECT_EQ(std::wstring(smaller.lfFaceName), L"MS Sans Serif");
}

}  // namespace
}  // namespace quillbrook
