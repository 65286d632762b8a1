// panel_program_win32_tests.cpp: the Windows program's parts put together: its start from the
// settings file and its close.
#include "ui/win32/panel_program_win32.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/ui/win32/message_pump.h"
#include "ui/win32/drop_down_list_win32.h"
#include "ui/win32/hex_path_edit_win32.h"

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two board sections, with [init] choosing nano. The test expects auto=1 to show AutoFlashButton
// and consol=0 to show NoLogButton, each hiding its partner.
constexpr char kSettings[] =
    "[position]\r\nLeft=40\r\nTop=30\r\nWidth=127\r\nHeight=212\r\n"
    "[init]\r\ntype=nano\r\nauto=1\r\nconsol=0\r\n"
    "[uno]\r\navrdude_param=-c arduino -P %1 -U flash:w:%2:i\r\n"
    "[nano]\r\navrdude_param=-c arduino -b 57600 -P %1 -U flash:w:%2:i\r\n"
    "hex_file_path=C:\\boards\\blink.hex\r\n";

// Reads the control's own WS_VISIBLE bit, which, unlike IsWindowVisible, does not depend on
// whether its parent shows.
bool Shown(PanelWindowWin32& window, const char* name) {
  return (GetWindowLongPtrW(window.Control(PanelWindowWin32::IndexOf(name)), GWL_STYLE) &
          WS_VISIBLE) != 0;
}

TEST(PanelProgramWin32, StartsFromTheSettingsFileWritingNothingAndSavesItsPlaceAtClose) {
  testing::TempDir directory;
  const std::string settings = directory.File("quillbrook.ini");
  ASSERT_TRUE(testing::WriteBytes(settings, kSettings));
  // The claim is held outside the block, so it outlives the program that is given it.
  const std::unique_ptr<PanelClaimWin32> claim = PanelClaimWin32::Claim(settings);
  ASSERT_NE(claim, nullptr);
  {
    PanelProgramWin32 program(settings, *claim);
    program.Start();
    PanelWindowWin32& window = program.Window();
    EXPECT_THAT(window.TypeBox().Items(), ElementsAre("uno", "nano"));
    EXPECT_EQ(window.TypeBox().SelectedText(), "nano");
    EXPECT_EQ(window.HexPathEdit().Text(), "C:\\boards\\blink.hex");
    EXPECT_TRUE(Shown(window, "AutoFlashButton"));
    EXPECT_FALSE(Shown(window, "ManualFlashButton"));
    EXPECT_TRUE(Shown(window, "NoLogButton"));
    EXPECT_FALSE(Shown(window, "LogShownButton"));
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_TRUE(window.OverlayApplied());
    EXPECT_EQ(window.OuterRect(), (WindowRect{40, 30, 127, 212}));
    EXPECT_TRUE(window.CollapseTimerRunning());
    // The comparison is byte for byte, so any rewrite at start, even of the line endings, fails
    // here.
    EXPECT_EQ(testing::ReadBytes(settings), std::string(kSettings)) << "the start writes nothing";

    // The move gives the close a position, 70,90, that differs from the file's 40,30.
    SetWindowPos(window.Handle(), nullptr, 70, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window.Handle())) << "nothing keeps the close waiting";
    MSG quit{};
    // WM_QUIT is only peeked for and removed, never dispatched, so the test goes on after the
    // close.
    EXPECT_NE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE)
        << "the close ends the message loop";
    // The core winds down after the close and may still read the lists, as a settings reload set
    // off by the close's own write does: they are whole until the program goes.
    EXPECT_EQ(window.TypeBox().SelectedText(), "nano");
    // Handles what the close left queued before the program is destroyed at the block's end.
    testing::PumpPendingMessages();
  }
  // Read after the program is destroyed, so all it wrote is in; a missing file reads as empty and
  // fails all three checks.
  const std::string saved = testing::ReadBytes(settings).value_or("");
  EXPECT_THAT(saved, HasSubstr("Left=70"));
  EXPECT_THAT(saved, HasSubstr("Top=90"));
  // Width stays 127 because the move used SWP_NOSIZE.
  EXPECT_THAT(saved, HasSubstr("Width=127"));
}

}  // namespace
}  // namespace quillbrook
