// hex_path_edit_tests.cpp: which changes of the HEX path field are heard, and where its caret
// stays.
#include "ui/qt/hex_path_edit.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

namespace quillbrook {
namespace {

// Shows the field with the prompt it starts with and records every echoedTextChanged it sends, so
// each test can check exactly which texts were heard.
class HexPathEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
    edit_.setFocus();
  }
  // Takes the first argument of each recorded signal, in the order sent, so a test compares the
  // whole sequence in one check.
  QStringList Heard() const {
    QStringList texts;
    for (const QList<QVariant>& event : heard_) {
      texts.append(event.at(0).toString());
    }
    return texts;
  }

  HexPathEdit edit_{QStringLiteral("drop file here")};
  QSignalSpy heard_{&edit_, &HexPathEdit::echoedTextChanged};
};

TEST_F(HexPathEditTest, TypingIsHeardKeystrokeByKeystrokeAndEnterDoesNothing) {
  // Clearing sends a change of its own; dropping the spy's record afterwards leaves only the typed
  // keys, so three letters give three texts, Enter none and Backspace one.
  edit_.clear();
  heard_.clear();
  QTest::keyClicks(&edit_, QStringLiteral("a.h"));
  QTest::keyClick(&edit_, Qt::Key_Return);
  QTest::keyClick(&edit_, Qt::Key_Backspace);
  EXPECT_EQ(Heard(), (QStringList{"a", "a.", "a.h", "a."}));
}

TEST_F(HexPathEditTest, TextSetWithEchoIsHeardEvenWhenUnchanged) {
  edit_.SetTextWithEcho(QStringLiteral("/tmp/blink.hex"));
  edit_.SetTextWithEcho(QStringLiteral("/tmp/blink.hex"));
  EXPECT_EQ(Heard(), (QStringList{"/tmp/blink.hex", "/tmp/blink.hex"}));
}

TEST_F(HexPathEditTest, TextSetWithoutEchoIsNotHeardButTheNextEditIs) {
  edit_.SetTextWithoutEcho(QStringLiteral("/tmp/blink.hex"));
  edit_.SetTextWithoutEcho(QStringLiteral("/tmp/blink.hex"));  // unchanged: Qt reports nothing
  edit_.SetTextWithoutEcho(QString());
  edit_.SetTextWithoutEcho(QString());
  EXPECT_EQ(edit_.text(), QString());
  EXPECT_TRUE(Heard().isEmpty());

  // The last silent set left the field empty, so this keystroke is heard as "x" alone.
  QTest::keyClick(&edit_, Qt::Key_X);
  EXPECT_EQ(Heard(), QStringList{"x"}) << "the edit after a silent load must be heard";
}

// The caret lands where the old selection started, kept within the new text: 6 stays 6, a
// selection from 11 gives 11, and 20 in the two-character "/x" becomes 2.
TEST_F(HexPathEditTest, BothWaysOfSettingKeepTheCaretAtTheSelectionStart) {
  edit_.setText(QStringLiteral("/home/user/blink.hex"));
  edit_.setCursorPosition(6);
  edit_.SetTextWithoutEcho(QStringLiteral("/home/user/blink2.hex"));
  EXPECT_EQ(edit_.cursorPosition(), 6);

  edit_.setSelection(11, 5);
  edit_.SetTextWithEcho(QStringLiteral("/home/user/other.hex"));
  EXPECT_EQ(edit_.cursorPosition(), 11);

  edit_.setCursorPosition(20);
  edit_.SetTextWithoutEcho(QStringLiteral("/x"));
  EXPECT_EQ(edit_.cursorPosition(), 2) << "a caret beyond the new end stops at the end";
}

TEST_F(HexPathEditTest, AReactionThatLoadsTheTextBackWithoutEchoIsHeardOnceAndKeepsTheCaret) {
  // What the program does with every edit: write it, then show the same text without echo.
  int reactions = 0;
  QObject::connect(&edit_, &HexPathEdit::echoedTextChanged, [&](const QString& text) {
    ++reactions;
    edit_.SetTextWithoutEcho(text);
  });
  edit_.setText(QStringLiteral("/tmp/ab.hex"));
  reactions = 0;
  heard_.clear();
  edit_.setCursorPosition(6);
  // The caret at 6 sits between "a" and "b", so typing c gives "/tmp/acb.hex" with the caret at 7,
  // and a single reaction shows that the silent load inside the slot sends no second signal.
  QTest::keyClick(&edit_, Qt::Key_C);
  EXPECT_EQ(reactions, 1);
  EXPECT_EQ(edit_.text(), "/tmp/acb.hex");
  EXPECT_EQ(edit_.cursorPosition(), 7);
}

}  // namespace
}  // namespace quillbrook
