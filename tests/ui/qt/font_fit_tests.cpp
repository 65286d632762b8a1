// font_fit_tests.cpp: the window's texts stay inside their controls and the window with whichever
// font of the fallback list is the only one installed (run through with_only_font.py).
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include "tests/support/virtual_clock.h"
#include "tests/ui/qt/widget_test_helpers.h"
#include "ui/qt/control_fonts.h"
#include "ui/qt/hex_path_edit.h"
#include "ui/qt/info_link.h"
#include "ui/qt/main_window.h"
#include "ui/qt/text_fit.h"

namespace quillbrook {
namespace {

QString OnlyFont() {
  return qEnvironmentVariable("QUILLBROOK_ONLY_FONT");
}

// The family without the foundry that Qt appends when two foundries offer it ("Nimbus Sans
// [UKWN]").
std::string ResolvedFamily(const QFont& font) {
  QString family = QFontInfo(font).family();
  if (const qsizetype bracket = family.indexOf(QStringLiteral(" [")); bracket > 0) {
    family.truncate(bracket);
  }
  return family.toStdString();
}

// The width the label's text takes in the font it is drawn with, margins and indent included.
int TextWidth(const QLabel& label) {
  return label.sizeHint().width();
}

class FontFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(OnlyFont().isEmpty()) << "run through tests/ui/qt/with_only_font.py";
    ASSERT_EQ(ResolvedFamily(ControlFont()), OnlyFont().toStdString())
        << "the font restriction did not take, so this run would prove nothing";
  }

  quillbrook::testing::VirtualClock clock_;
  MainWindow window_{clock_};
};

TEST_F(FontFitTest, LabelsAndTheLinkFitTheirPlacesAndTheWindow) {
  struct Expected {
    QLabel* label;
    QString text;
  };
  const Expected labels[] = {
      {window_.portLabel(), QStringLiteral("Port")},
      {window_.hexLabel(), QStringLiteral("HEX")},
      {window_.typeLabel(), QStringLiteral("Type")},
      {window_.infoLink(), InfoLink::DocumentationAddress().host()},
  };
  const int clientWidth = window_.clientArea()->width();
  for (const Expected& expected : labels) {
    QLabel& label = *expected.label;
    SCOPED_TRACE(label.objectName().toStdString());
    EXPECT_LE(TextWidth(label), label.width()) << "the text is cut by its own control";
    EXPECT_LE(label.geometry().right() + 1, clientWidth) << "the control runs past the window";
    EXPECT_GE(label.font().pointSizeF(), kSmallestFittedPointSize);
    // Cut short only as the last resort, once the font is as small as it may get.
    if (label.font().pointSizeF() > kSmallestFittedPointSize) {
      EXPECT_EQ(label.text(), expected.text);
    }
  }

  // Hovering underlines the link; it must not undo the fitting.
  testing::PointerEnters(window_.infoLink());
  ASSERT_TRUE(window_.infoLink()->Hovered());
  EXPECT_TRUE(window_.infoLink()->font().underline());
  EXPECT_LE(TextWidth(*window_.infoLink()), window_.infoLink()->width());
  testing::PointerLeaves(window_.infoLink());
  EXPECT_LE(TextWidth(*window_.infoLink()), window_.infoLink()->width());
}

TEST_F(FontFitTest, TheHexFieldShowsItsPromptWhole) {
  const QLineEdit& edit = *window_.hexPathEdit();
  // A line edit keeps two pixels on either side of its text inside the frame.
  const int room =
      edit.contentsRect().width() - 4 - edit.textMargins().left() - edit.textMargins().right();
  EXPECT_LE(edit.fontMetrics().horizontalAdvance(edit.text()), room);
}

TEST(TextFitTest, AFittingTextIsLeftAloneAWideOneShrinksThenIsCutShort) {
  QLabel label(QStringLiteral("avrdudes.github.io"));
  QFont font = label.font();
  font.setPointSize(8);
  label.setFont(font);
  const int natural = label.sizeHint().width();

  EXPECT_FALSE(FitLabelText(label, natural));
  EXPECT_EQ(label.font().pointSizeF(), 8.0);

  ASSERT_TRUE(FitLabelText(label, natural - 3));
  EXPECT_LT(label.font().pointSizeF(), 8.0);
  EXPECT_GE(label.font().pointSizeF(), kSmallestFittedPointSize);
  EXPECT_LE(label.sizeHint().width(), natural - 3);
  EXPECT_EQ(label.text(), "avrdudes.github.io");

  ASSERT_TRUE(FitLabelText(label, natural / 3));
  EXPECT_EQ(label.font().pointSizeF(), kSmallestFittedPointSize);
  EXPECT_LE(label.sizeHint().width(), natural / 3);
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
}

}  // namespace
}  // namespace quillbrook
