// hint_display_tests.cpp: when a control's tooltip appears and goes, and how it looks, on the
// virtual clock.
#include "ui/qt/hint_display.h"

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include "tests/support/virtual_clock.h"
#include "tests/ui/qt/widget_test_helpers.h"
#include "ui/qt/control_fonts.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using testing::PointerEnters;
using testing::PointerLeaves;
using testing::PointerMoves;

// A 100x60 panel holding two controls with tips and one bare control below them; the display runs
// on the virtual clock, so a tip appears only when a test advances it.
class HintDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Away from where the platform's pointer rests, which would enter a control by itself.
    panel_.setGeometry(300, 300, 100, 60);
    hinted_->setGeometry(0, 0, 40, 40);
    other_->setGeometry(50, 0, 40, 40);
    bare_->setGeometry(0, 45, 10, 10);
    hints_.AddTip(hinted_, QStringLiteral("Options"));
    hints_.AddTip(other_, QStringLiteral("Rescan ports"));
    panel_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel_));
  }
  // Empty when no tip is up, so one comparison checks both that a tip shows and what it says.
  QString Shown() const { return hints_.IsShown() ? hints_.TipWindow().text() : QString(); }

  quillbrook::testing::VirtualClock clock_;
  QWidget panel_;
  // The children belong to panel_ and go with it; they are declared after it, so it exists when
  // they are made.
  QWidget* hinted_ = new QWidget(&panel_);
  QWidget* other_ = new QWidget(&panel_);
  QWidget* bare_ = new QWidget(&panel_);
  HintDisplay hints_{clock_};
};

TEST_F(HintDisplayTest, AppearsAfterTheRestDelayAndGoesAfterTheShowTime) {
  PointerEnters(hinted_);
  // The rest delay is 500 ms: 499 ms is one short, and the next millisecond shows the tip.
  clock_.Advance(499ms);
  EXPECT_FALSE(hints_.IsShown());
  clock_.Advance(1ms);
  EXPECT_EQ(Shown(), "Options");
  EXPECT_EQ(hints_.ShownFor(), hinted_);

  // It then stays up 5000 ms from showing: still there at 4999, gone at 5000.
  clock_.Advance(4999ms);
  EXPECT_TRUE(hints_.IsShown());
  clock_.Advance(1ms);
  EXPECT_FALSE(hints_.IsShown());

  // Gone on its own, it waits for the pointer to come back.
  PointerMoves(hinted_, QPoint(5, 5));
  // Moving over the same control after the tip went by itself does not start it again; only
  // leaving and entering does.
  clock_.Advance(10s);
  EXPECT_FALSE(hints_.IsShown());
  PointerLeaves(hinted_);
  PointerEnters(hinted_);
  clock_.Advance(500ms);
  EXPECT_EQ(Shown(), "Options");
}

TEST_F(HintDisplayTest, WaitsForThePointerToRest) {
  PointerEnters(hinted_);
  clock_.Advance(400ms);
  // The move at 400 ms starts the wait over, so the tip shows 500 ms after the move, 900 ms after
  // entering.
  PointerMoves(hinted_, QPoint(8, 8));
  clock_.Advance(400ms);
  EXPECT_FALSE(hints_.IsShown());
  clock_.Advance(100ms);
  EXPECT_TRUE(hints_.IsShown());
}

TEST_F(HintDisplayTest, GoesAtOnceWhenThePointerLeavesOrAButtonIsPressed) {
  PointerEnters(hinted_);
  clock_.Advance(500ms);
  ASSERT_TRUE(hints_.IsShown());
  PointerLeaves(hinted_);
  // Leaving hides the tip without any time passing, and it does not come back later.
  EXPECT_FALSE(hints_.IsShown());
  clock_.Advance(10s);
  EXPECT_FALSE(hints_.IsShown());

  PointerEnters(other_);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "Rescan ports");
  QTest::mousePress(other_, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(hints_.IsShown());
}

TEST_F(HintDisplayTest, AControlWithoutTipShowsNothing) {
  // A tip can be seen here at all: the next one's absence means something.
  PointerEnters(hinted_);
  clock_.Advance(500ms);
  ASSERT_EQ(Shown(), "Options");
  PointerLeaves(hinted_);
  PointerEnters(bare_);
  clock_.Advance(1s);
  EXPECT_FALSE(hints_.IsShown());
  // A control never given a tip with AddTip cannot get one through SetHint, which reports false
  // and leaves its hint empty.
  EXPECT_FALSE(hints_.HasTip(bare_));
  EXPECT_FALSE(hints_.SetHint(bare_, QStringLiteral("ignored")));
  EXPECT_EQ(hints_.Hint(bare_), QString());
}

TEST_F(HintDisplayTest, SetHintChangesAShownTipAtOnceAndOnlyItsOwn) {
  PointerEnters(hinted_);
  clock_.Advance(500ms);
  const int narrow = hints_.TipWindow().width();

  // Changing a tip that is not up reports success yet leaves the shown text alone.
  EXPECT_TRUE(hints_.SetHint(other_, QStringLiteral("not the one shown")));
  EXPECT_EQ(Shown(), "Options");

  EXPECT_TRUE(hints_.SetHint(hinted_, QStringLiteral("Changes detected! & more words")));
  EXPECT_EQ(Shown(), "Changes detected! & more words");
  EXPECT_GT(hints_.TipWindow().width(), narrow) << "the tip grows with its text";
  EXPECT_EQ(hints_.Hint(hinted_), "Changes detected! & more words");
}

TEST_F(HintDisplayTest, LooksLikeAPlainOneLineTip) {
  EXPECT_TRUE(
      hints_.SetHint(hinted_, QStringLiteral("a hint far wider than the control it is for")));
  PointerEnters(hinted_);
  clock_.Advance(500ms);
  const QLabel& tip = hints_.TipWindow();
  ASSERT_TRUE(tip.isVisible());
  EXPECT_TRUE(tip.windowFlags().testFlag(Qt::ToolTip));
  EXPECT_EQ(tip.textFormat(), Qt::PlainText);
  EXPECT_FALSE(tip.wordWrap());
  EXPECT_EQ(tip.margin(), 0);
  EXPECT_EQ(tip.indent(), 0);
  // A contents rectangle inset by one pixel on each side leaves room only for the one-pixel border
  // checked at (0, 0).
  EXPECT_EQ(tip.contentsRect(), tip.rect().adjusted(1, 1, -1, -1))
      << "no margins inside the border";
  EXPECT_EQ(QFontInfo(tip.font()).family(), QFontInfo(HintFont()).family());
  EXPECT_EQ(tip.font().pointSize(), 8);
  EXPECT_EQ(tip.palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_EQ(tip.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(tip.height(), tip.sizeHint().height()) << "one line";
  // grab is not const, while TipWindow hands out a const label.
  const QImage drawn = const_cast<QLabel&>(tip).grab().toImage();
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::black)) << "a thin black border";
  EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_GE(tip.width(), tip.fontMetrics().horizontalAdvance(tip.text()));
}

}  // namespace
}  // namespace quillbrook
