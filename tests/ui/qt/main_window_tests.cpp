// main_window_tests.cpp: the window's controls, heights, overlay, dragging, drops, hints and close,
// on Qt's offscreen platform and the virtual clock.
#include "ui/qt/main_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

#include "tests/support/virtual_clock.h"
#include "tests/ui/qt/widget_test_helpers.h"
#include "ui/control_layout.h"
#include "ui/qt/control_fonts.h"
#include "ui/qt/drop_down_list.h"
#include "ui/qt/hex_path_edit.h"
#include "ui/qt/hint_display.h"
#include "ui/qt/image_button.h"
#include "ui/qt/info_link.h"
#include "ui/qt/status_picture.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::PixelOf;
using testing::PointerEnters;

// Builds the window on the virtual clock, so the collapse timer and the tips move only when a test
// advances the clock.
class MainWindowTest : public ::testing::Test {
 protected:
  // Shown where the program shows it: at a position, with a height, after the overlay.
  void Show(WindowRect rect = {100, 100, MainWindow::kDesignWidth, MainWindow::kDesignHeight}) {
    // Same order as the program: the overlay first, since it does not show the window, then the
    // place, then show.
    window_.ApplyOverlay();
    window_.setOuterRect(rect);
    window_.show();
    // Marked only after it is shown; until then the window takes no drops (see
    // NothingIsTakenBeforeTheFirstShow).
    window_.markShownOnce();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // (5, 5) lies inside the options and close buttons clicked here, both 20 pixels square.
  void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5)); }

  quillbrook::testing::VirtualClock clock_;
  MainWindow window_{clock_};
};

// Relies on findChildren listing the client area's direct children in the order they were made, so
// row i of the table must be the i-th control created.
TEST_F(MainWindowTest, EveryControlSitsAtItsPlaceInCreationOrder) {
  struct Control {
    const char* name;
    QRect place;  // client coordinates; an empty size means "fits its text"
    bool shown;
  };
  // The hidden manual-flash and no-log buttons share the places of the auto-flash and log-shown
  // buttons, at (85, 28) and (105, 28).
  const Control table[] = {
      {"StatusPicture", {-2, -2, 50, 50}, true},
      {"CloseButton", {106, 0, 20, 20}, true},
      {"OptionsButton", {65, 28, 20, 20}, true},
      {"AutoFlashButton", {85, 28, 20, 20}, true},
      {"PortLabel", {3, 105, 35, 15}, true},
      {"HexLabel", {3, 150, 32, 15}, true},
      {"TypeLabel", {3, 60, 35, 15}, true},
      {"PortBox", {3, 120, 100, 21}, true},
      {"HexPathEdit", {3, 165, 120, 20}, true},
      {"TypeBox", {3, 75, 100, 21}, true},
      {"ManualFlashButton", {85, 28, 20, 20}, false},
      {"LogShownButton", {105, 28, 20, 20}, true},
      {"NoLogButton", {105, 28, 20, 20}, false},
      {"InfoLink", {25, 190, 0, 0}, true},
      {"RescanPortsButton", {106, 120, 20, 20}, true},
      {"AddTypeButton", {105, 75, 20, 20}, true},
  };
  const QList<QWidget*> controls =
      window_.clientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(controls.size(), std::size(table));
  for (std::size_t i = 0; i < std::size(table); ++i) {
    const Control& expected = table[i];
    QWidget* control = controls[static_cast<qsizetype>(i)];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(control->objectName(), expected.name);
    EXPECT_EQ(control->pos(), expected.place.topLeft());
    // The link's row has a zero size, which QRect counts as empty, so its size is checked against
    // its own sizeHint.
    const QSize size = expected.place.isEmpty() ? control->sizeHint() : expected.place.size();
    EXPECT_EQ(control->size(), size);
    EXPECT_EQ(!control->isHidden(), expected.shown);
  }
  // At the design size of 127 by 220 the client area is 125 by 218, starting at (1, 1).
  EXPECT_EQ(window_.clientArea()->geometry(),
            QRect(1, 1, MainWindow::kDesignWidth - 2, MainWindow::kDesignHeight - 2))
      << "the client area lies inside the one-pixel frame";
  EXPECT_EQ(window_.hexPathEdit()->text(), "drop file here");
  EXPECT_EQ(window_.typeBox()->count(), 0);
  EXPECT_EQ(window_.portBox()->count(), 0);
  EXPECT_EQ(window_.typeBox()->maxVisibleItems(), 8);
  EXPECT_LE(window_.infoLink()->x() + window_.infoLink()->width(), window_.clientArea()->width())
      << "the link's text fits the window";
}

// Checks the window against kControlLayout itself: same count, order, names, places, visibility
// and hints, and the class and text each kind calls for.
TEST_F(MainWindowTest, TheWindowIsBuiltFromItsLayoutTable) {
  // The table holds the design's places, in creation order.
  const QList<QWidget*> controls =
      window_.clientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(controls.size(), std::ssize(kControlLayout));
  for (std::size_t i = 0; i < kControlLayout.size(); ++i) {
    const ControlLayout& layout = kControlLayout[i];
    QWidget* control = controls[static_cast<qsizetype>(i)];
    const std::string name(layout.name);
    SCOPED_TRACE(name);
    EXPECT_EQ(control->objectName().toStdString(), name);
    EXPECT_EQ(control->pos(), QPoint(layout.x, layout.y));
    EXPECT_EQ(!control->isHidden(), layout.shown);
    // The hint is built from its data and length, so it does not depend on a terminating zero.
    const QString hint = QString::fromUtf8(layout.hint.data(), std::ssize(layout.hint));
    // Every control with a hint in the table has a tip, and so does the status picture, whose
    // table hint may be empty.
    EXPECT_EQ(window_.Hints().HasTip(control),
              !hint.isEmpty() || layout.kind == ControlKind::kStatusPicture);
    if (!hint.isEmpty()) {
      EXPECT_EQ(window_.Hints().Hint(control), hint);
    }
    switch (layout.kind) {
      case ControlKind::kButton: {
        auto* button = qobject_cast<ImageButton*>(control);
        ASSERT_NE(button, nullptr);
        // The button shows its own picture: the one its table number names.
        const QImage expected(QStringLiteral(":/bitmaps/BITMAP%1.png").arg(layout.picture));
        ASSERT_FALSE(expected.isNull());
        // Both sides are brought to RGB32, so a difference of pixel format or alpha does not count
        // as a different picture.
        EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32));
        break;
      }
      case ControlKind::kLabel:
        ASSERT_NE(qobject_cast<QLabel*>(control), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(control)->text().toStdString(), layout.text);
        break;
      case ControlKind::kDropDownList:
        EXPECT_NE(qobject_cast<DropDownList*>(control), nullptr);
        break;
      case ControlKind::kHexPathEdit:
        ASSERT_NE(qobject_cast<HexPathEdit*>(control), nullptr);
        EXPECT_EQ(qobject_cast<HexPathEdit*>(control)->text().toStdString(), layout.text);
        break;
      case ControlKind::kStatusPicture:
        EXPECT_NE(qobject_cast<StatusPicture*>(control), nullptr);
        break;
      case ControlKind::kInfoLink:
        EXPECT_NE(qobject_cast<InfoLink*>(control), nullptr);
        break;
    }
  }
}

// Which picture file each button shows in each look, written down here rather than taken from the
// layout table the window is built from: a wrong number in that table must not pass as right.
TEST_F(MainWindowTest, EachImageButtonShowsItsOwnPictureFileInEachLook) {
  // Picture numbers go in threes per button, normal, mouse-over and pressed; 6 and 22 belong to no
  // button.
  const struct {
    const char* name;
    int normal, mouseOver, pressed;  // BITMAP<n>.png
  } table[] = {
      {"CloseButton", 0, 1, 2},          {"OptionsButton", 3, 4, 5},
      {"AutoFlashButton", 7, 8, 9},      {"ManualFlashButton", 10, 11, 12},
      {"LogShownButton", 13, 14, 15},    {"NoLogButton", 16, 17, 18},
      {"RescanPortsButton", 19, 20, 21}, {"AddTypeButton", 23, 24, 25},
  };
  Show();
  // The count matches the table, so no image button of the window goes unchecked.
  EXPECT_EQ(window_.clientArea()->findChildren<ImageButton*>().size(), std::ssize(table));
  const auto file = [](int number) {
    const QImage picture(QStringLiteral(":/bitmaps/BITMAP%1.png").arg(number));
    EXPECT_FALSE(picture.isNull()) << number;
    // Brought to RGB32 to compare with the grabbed button, which is converted the same way.
    return picture.convertToFormat(QImage::Format_RGB32);
  };
  for (const auto& expected : table) {
    SCOPED_TRACE(expected.name);
    auto* button = window_.clientArea()->findChild<ImageButton*>(QString::fromUtf8(expected.name));
    ASSERT_NE(button, nullptr);
    // A mode button's partner is hidden until its mode changes; its looks are the same then.
    button->setVisible(true);
    const auto shown = [button] {
      return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(shown(), file(expected.normal)) << "normal";
    PointerEnters(button);
    EXPECT_EQ(shown(), file(expected.mouseOver)) << "mouse over";
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown(), file(expected.pressed)) << "pressed";
    // Let go outside the button: no click, so the close and options buttons do nothing.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
    testing::PointerLeaves(button);
    EXPECT_EQ(shown(), file(expected.normal)) << "normal again";
  }
}

// Every direct child of the client area uses the control font at 8 points; only the plain labels
// are bold, not the link.
TEST_F(MainWindowTest, ControlsUseTheControlFontAndLabelsAreBold) {
  const QString family = QFontInfo(ControlFont()).family();
  for (QWidget* control :
       window_.clientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(QFontInfo(control->font()).family(), family);
    EXPECT_EQ(control->font().pointSize(), 8);
    // The link also casts to QLabel, so it is ruled out separately and stays regular weight.
    const bool label =
        qobject_cast<QLabel*>(control) != nullptr && qobject_cast<InfoLink*>(control) == nullptr;
    EXPECT_EQ(control->font().bold(), label);
  }
}

// Centred by integer division: on a 1920 by 1080 screen the corner is ((1920 - 127) / 2, (1080 -
// 220) / 2) = (896, 430).
TEST_F(MainWindowTest, IsCreatedHiddenCentredAtDesignSizeOpaqueAndNotOnTop) {
  EXPECT_TRUE(window_.isHidden());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window_.outerRect(),
            (WindowRect{(screen.width() - 127) / 2, (screen.height() - 220) / 2, 127, 220}));
  EXPECT_FALSE(window_.Expanded());
  EXPECT_FALSE(window_.shownOnce());
  EXPECT_EQ(window_.windowTitle(), "Quillbrook");
  EXPECT_EQ(window_.windowOpacity(), 1.0);
  EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window_.windowType(), Qt::Tool) << "kept off the task bar";
  EXPECT_EQ(window_.minimumSize(), window_.maximumSize()) << "the user cannot resize it";
}

TEST_F(MainWindowTest, OverlayPutsItOnTopSeeThroughAndItsCloseStillEndsTheProgram) {
  window_.ApplyOverlay();
  EXPECT_TRUE(window_.isHidden()) << "the overlay does not show the window";
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window_.windowType(), Qt::Tool);
  // Opacity is checked in steps of 1/255: 180 of 255 is about 0.706.
  EXPECT_EQ(qRound(window_.windowOpacity() * 255), 180);
  // Qt does not count a tool window as one whose closing ends the program.
  EXPECT_TRUE(window_.testAttribute(Qt::WA_QuitOnClose));
}

// The collapse comes 100 ms after StartCollapseTimer, to 56 pixels high with left and top kept,
// whether the window was shown at 220, at either of its two heights, or taller at 400.
TEST_F(MainWindowTest, CollapsesWhenTheTimerExpiresWhateverHeightItWasShownWith) {
  for (const int shownHeight : {220, 212, 56, 400}) {
    SCOPED_TRACE(shownHeight);
    // Each round places and shows the window again, so one round's collapse does not carry into
    // the next.
    Show({-40, 300, 127, shownHeight});
    window_.StartCollapseTimer();
    clock_.Advance(99ms);
    EXPECT_EQ(window_.outerRect(), (WindowRect{-40, 300, 127, shownHeight}));
    clock_.Advance(1ms);
    EXPECT_EQ(window_.outerRect(), (WindowRect{-40, 300, 127, 56}));
    EXPECT_FALSE(window_.Expanded());
    EXPECT_FALSE(window_.CollapseTimerRunning());
  }
}

// Each click flips between 56 and 212 pixels, keeping the left and top edges where they were.
TEST_F(MainWindowTest, OptionsButtonTogglesBetweenTheTwoHeightsKeepingTheTopEdge) {
  Show({30, 40, 127, 56});
  Click(window_.optionsButton());
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(window_.outerRect(), (WindowRect{30, 40, 127, 212}));
  EXPECT_TRUE(window_.typeBox()->isVisible());
  Click(window_.optionsButton());
  EXPECT_FALSE(window_.Expanded());
  EXPECT_EQ(window_.outerRect(), (WindowRect{30, 40, 127, 56}));
}

// The timer starts at 0; the click at 50 ms expands, a second StartCollapseTimer leaves the
// countdown alone, so it still collapses at 100 ms, and a later click expands from the collapsed
// state.
TEST_F(MainWindowTest, AClickBeforeTheCollapseIsUndoneByItAndTheNextClickExpandsAgain) {
  Show();
  window_.StartCollapseTimer();
  clock_.Advance(50ms);
  Click(window_.optionsButton());
  EXPECT_EQ(window_.outerRect().height, 212);
  EXPECT_TRUE(window_.Expanded());
  window_.StartCollapseTimer();  // already running: its countdown goes on
  clock_.Advance(50ms);
  EXPECT_EQ(window_.outerRect().height, 56);
  EXPECT_FALSE(window_.Expanded());
  Click(window_.optionsButton());
  EXPECT_EQ(window_.outerRect().height, 212);
}

// Calling either twice gives the same height and state as calling it once.
TEST_F(MainWindowTest, ExpandAndCollapseOnlyEverEndInTheirOwnState) {
  Show();
  window_.ExpandWindow();
  window_.ExpandWindow();
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(window_.outerRect().height, 212);
  window_.CollapseWindow();
  window_.CollapseWindow();
  EXPECT_FALSE(window_.Expanded());
  EXPECT_EQ(window_.outerRect().height, 56);
}

// Adds a way to send drags straight to the window and a spy on filesDropped, made after window_
// because base members are built first.
class DropTest : public MainWindowTest {
 protected:
  // What the desktop delivers for files dragged from a file manager, which offers to move them.
  bool Drop(const QList<QUrl>& urls, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF over(60, 30);
    QDragEnterEvent enter(over.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &enter);
    // A refused enter ends the drag here, so the drop event is sent only after the window took the
    // enter; the result is whether it accepted the drop itself.
    if (!enter.isAccepted()) {
      return false;
    }
    QDropEvent drop(over, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window_, &drop);
    // The action the window chose, read after it handled the drop.
    lastAction_ = drop.dropAction();
    return drop.isAccepted();
  }

  QSignalSpy dropped_{&window_, &MainWindow::filesDropped};
  Qt::DropAction lastAction_ = Qt::IgnoreAction;
};

// A 300-character name checks that paths arrive uncut; the web address is left out of the list
// while the local directory is kept.
TEST_F(DropTest, FilesDroppedAfterTheFirstShowExpandTheWindowAndArriveWhole) {
  const QString longPath = QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')) + ".hex";
  Show({10, 10, 127, 56});
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(longPath), QUrl(QStringLiteral("https://example.org/")),
                    QUrl::fromLocalFile(QStringLiteral("/tmp/a dir"))}));
  EXPECT_EQ(lastAction_, Qt::CopyAction) << "a move would let the source delete the files";
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(window_.outerRect(), (WindowRect{10, 10, 127, 212}));
  ASSERT_EQ(dropped_.count(), 1);
  EXPECT_EQ(dropped_.at(0).at(0).toStringList(), (QStringList{longPath, "/tmp/a dir"}));

  // An offer of linking alone is still taken, and an already expanded window stays at 212.
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/b.hex"))}, Qt::LinkAction));
  EXPECT_EQ(window_.outerRect().height, 212) << "an expanded window keeps its height";
  EXPECT_EQ(dropped_.count(), 2);

  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/x.hex"))})) << "no local file";
  // An offer of moving alone is refused, as is a drop with no local file; neither emits.
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/c.hex"))}, Qt::MoveAction));
  EXPECT_EQ(dropped_.count(), 2);
  // The path field would take the drop for itself; it must reach the window.
  EXPECT_FALSE(window_.hexPathEdit()->acceptDrops());
}

// Until markShownOnce the window refuses drops both by its flag and in its handlers, and nothing
// expands; afterwards the same drop is taken.
TEST_F(DropTest, NothingIsTakenBeforeTheFirstShow) {
  EXPECT_FALSE(window_.acceptDrops()) << "the desktop offers no drop before the first show";
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/a.hex"))}));
  // Even where drops reach the window early (the flag set by someone else), it takes none.
  window_.setAcceptDrops(true);
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/a.hex"))}));
  EXPECT_EQ(dropped_.count(), 0);
  EXPECT_FALSE(window_.Expanded());

  window_.markShownOnce();
  EXPECT_TRUE(window_.acceptDrops());
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/a.hex"))}));
  EXPECT_EQ(dropped_.count(), 1);
}

// The program keeps the window's own reactions while a run with log goes on; each acts only when
// its turn comes, in the order they came.
TEST_F(DropTest, TheOptionsButtonAndADropActOnlyInTheirTurn) {
  // SetReactionTurn receives each reaction instead of running it; the test keeps them to run by
  // hand.
  std::vector<std::function<void()>> kept;
  window_.SetReactionTurn([&](std::function<void()> reaction) { kept.push_back(reaction); });
  Show({10, 10, 127, 56});
  Click(window_.optionsButton());
  Click(window_.optionsButton());
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QStringLiteral("/tmp/a.hex"))}));
  // Kept reactions change nothing yet: the window is still collapsed and no files were sent.
  EXPECT_FALSE(window_.Expanded());
  EXPECT_EQ(window_.outerRect().height, 56);
  EXPECT_EQ(dropped_.count(), 0);
  ASSERT_EQ(kept.size(), 3u);

  // Run in arrival order: the first click expands, the second collapses, and the drop expands
  // again before sending its one path.
  kept[0]();
  EXPECT_TRUE(window_.Expanded());
  kept[1]();
  EXPECT_FALSE(window_.Expanded());
  EXPECT_EQ(dropped_.count(), 0);
  kept[2]();
  EXPECT_TRUE(window_.Expanded());
  EXPECT_EQ(window_.outerRect().height, 212);
  ASSERT_EQ(dropped_.count(), 1);
  EXPECT_EQ(dropped_.at(0).at(0).toStringList(), QStringList{"/tmp/a.hex"});
}

// Only a press on the client area's background drags the window, by exactly the pointer's travel:
// (100, 100) moved by (30, 40) gives (130, 140).
TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindowAndDraggingAControlDoesNot) {
  Show({100, 100, 127, 220});
  QWidget* client = window_.clientArea();
  const struct {
    const char* name;
    QWidget* pressed;
    QPoint at;
    bool moves;
  } cases[] = {
      {"background", client, QPoint(60, 100), true},
      {"label", window_.typeLabel(), QPoint(5, 5), false},
      {"list", window_.portBox(), QPoint(5, 5), false},
      {"button", window_.closeButton(), QPoint(5, 5), false},
      {"status picture", window_.statusPicture(), QPoint(20, 20), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same place, so a move in one does not shift the next.
    window_.setOuterRect({100, 100, 127, 220});
    QTest::mousePress(c.pressed, Qt::LeftButton, {}, c.at);
    QTest::mouseMove(c.pressed, c.at + QPoint(30, 40));
    QTest::mouseRelease(c.pressed, Qt::LeftButton, {}, c.at + QPoint(30, 40));
    // Closes the list the press on the port box may have opened, so it does not linger into the
    // next case.
    window_.portBox()->hidePopup();
    const WindowRect expected =
        c.moves ? WindowRect{130, 140, 127, 220} : WindowRect{100, 100, 127, 220};
    EXPECT_EQ(window_.outerRect(), expected);
  }
}

// Pixels of the picture land one up and left of the window's: picture (2, 2), the first red one,
// is window (1, 1), since the picture sits at (-2, -2) in a client area at (1, 1).
TEST_F(MainWindowTest, ThinGreyFrameWhiteBackgroundAndTheStatusPictureCutAtTopAndLeft) {
  // A red picture with a blue border two pixels wide.
  QImage frame(50, 50, QImage::Format_RGB32);
  frame.fill(Qt::blue);
  for (int y = 2; y < 48; ++y) {
    for (int x = 2; x < 48; ++x) {
      frame.setPixelColor(x, y, Qt::red);
    }
  }
  window_.statusPicture()->ShowFrame(frame);
  Show();
  const QImage shown = window_.grab().toImage();
  // The grey frame covers the window's outermost pixels, (0, 0) and (126, 219) at 127 by 220.
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(128, 128, 128));
  EXPECT_EQ(shown.pixelColor(126, 219), QColor(128, 128, 128));
  EXPECT_EQ(shown.pixelColor(60, 100), QColor(Qt::white));
  // The picture starts two pixels above and left of the client area, which starts inside the frame.
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::red)) << "the top and left border are cut off";
  EXPECT_EQ(shown.pixelColor(1, 47), QColor(Qt::blue)) << "the bottom border remains";
  EXPECT_EQ(shown.pixelColor(47, 1), QColor(Qt::blue)) << "the right border remains";
  // Window (49, 49) would be picture (50, 50), just past the 50-pixel picture, so the white
  // background shows.
  EXPECT_EQ(shown.pixelColor(49, 49), QColor(Qt::white));
}

// Checks the hint of each control that has one, then that the rest have no tip and that SetHint on
// them reports false.
TEST_F(MainWindowTest, ExactlyTheControlsWithAHintHaveATooltip) {
  const std::pair<QWidget*, const char*> table[] = {
      {window_.optionsButton(), "Options"},
      {window_.autoFlashButton(), "Auto flash"},
      {window_.manualFlashButton(), "Manual flash"},
      {window_.logShownButton(), "Log is displayed"},
      {window_.noLogButton(), "No log"},
      {window_.hexPathEdit(), "drop file here"},
      {window_.rescanPortsButton(), "Rescan ports"},
      {window_.addTypeButton(), "Add new type"},
  };
  for (const auto& [control, hint] : table) {
    SCOPED_TRACE(hint);
    EXPECT_TRUE(window_.Hints().HasTip(control));
    EXPECT_EQ(window_.Hints().Hint(control), hint);
  }
  // The status picture's hint is the flash state's text, set by the program.
  EXPECT_TRUE(window_.Hints().HasTip(window_.statusPicture()));
  for (QWidget* control :
       {static_cast<QWidget*>(window_.closeButton()), static_cast<QWidget*>(window_.typeLabel()),
        static_cast<QWidget*>(window_.portLabel()), static_cast<QWidget*>(window_.hexLabel()),
        static_cast<QWidget*>(window_.infoLink()), static_cast<QWidget*>(window_.typeBox()),
        static_cast<QWidget*>(window_.portBox())}) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_FALSE(window_.Hints().HasTip(control));
    EXPECT_FALSE(window_.SetHint(control, QStringLiteral("x")));
  }
}

// SetHint replaces the text of a tip already shown, without waiting and without hiding it.
TEST_F(MainWindowTest, SetHintOnTheStatusPictureChangesItsShownTip) {
  Show();
  ASSERT_TRUE(window_.SetHint(window_.statusPicture(), QStringLiteral("No changes")));
  // (20, 20) is inside the visible part of the status picture, which starts off the client area's
  // top and left.
  PointerEnters(window_.statusPicture(), QPoint(20, 20));
  clock_.Advance(500ms);
  ASSERT_TRUE(window_.Hints().IsShown());
  EXPECT_EQ(window_.Hints().TipWindow().text(), "No changes");

  ASSERT_TRUE(window_.SetHint(window_.statusPicture(), QStringLiteral("Changes detected!")));
  EXPECT_TRUE(window_.Hints().IsShown());
  EXPECT_EQ(window_.Hints().TipWindow().text(), "Changes detected!");
}

// The click runs from within exec; the window's closing ends the loop with 0, while the guard
// exits with 1 after 10 s, so a hang shows as a failure.
TEST_F(MainWindowTest, TheCloseButtonClosesTheWindowAndEndsTheEventLoop) {
  Show();
  QSignalSpy closing(&window_, &MainWindow::closing);
  // A zero time-out defers the click until exec has started its loop.
  QTimer::singleShot(0, &window_, [this] { Click(window_.closeButton()); });
  // A real condition with a time-out: the loop must end because the window closed.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace quillbrook
