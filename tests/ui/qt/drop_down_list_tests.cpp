// drop_down_list_tests.cpp: which selections of a drop-down list count as the user's choice, and
// how a remembered text is selected.
#include "ui/qt/drop_down_list.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillbrook {
namespace {

// The fixture fills four items, shows the list and focuses it. `choices_` is declared after
// `list_`, so it is built later and only catches signals raised once the list exists.
class DropDownListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* item : {"Uno", "Nano", "nano old", "Mega2560"}) {
      list_.AppendItem(QString::fromLatin1(item));
    }
    list_.resize(100, 21);
    list_.show();
    // Key events in the tests need a shown, exposed widget with the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    list_.setFocus();
  }

  DropDownList list_;
  QSignalSpy choices_{&list_, &DropDownList::userSelected};
};

// `SelectByText("mega*")` selects Mega2560 and the empty search clears the selection, yet no call
// here raises `userSelected`. After `ClearItems`, the first appended item is selected again.
TEST_F(DropDownListTest, TheProgramsSelectionsRaiseNoEvent) {
  EXPECT_EQ(list_.SelectedText(), "Uno") << "the first item appended is selected";
  list_.SelectByText(QStringLiteral("mega*"));
  list_.AppendItem(QStringLiteral("Due"));
  list_.SelectByText(QStringLiteral("nothing like it"));
  list_.ClearItems();
  list_.AppendItem(QStringLiteral("Leonardo"));
  EXPECT_EQ(list_.SelectedText(), "Leonardo");
  EXPECT_EQ(choices_.count(), 0);
}

// Down moves from Uno (index 0) to Nano (index 1), and End moves to Mega2560 (index 3). Down at
// the last item changes nothing and raises nothing.
TEST_F(DropDownListTest, ArrowKeysOnTheClosedBoxAreTheUsersChoice) {
  QTest::keyClick(&list_, Qt::Key_Down);
  ASSERT_EQ(choices_.count(), 1);
  EXPECT_EQ(choices_.at(0).at(0).toString(), "Nano");
  EXPECT_EQ(list_.SelectedText(), "Nano") << "selected before the event";

  // The program moves the selection back between two gestures (a reload, say): the same key then
  // reaches the same item again, and that is a new choice.
  list_.SelectByText(QStringLiteral("Uno"));
  // The selection is Uno again, so moving to Nano counts as a new choice even though Nano was the
  // last one chosen.
  QTest::keyClick(&list_, Qt::Key_Down);
  ASSERT_EQ(choices_.count(), 2);
  EXPECT_EQ(choices_.at(1).at(0).toString(), "Nano");

  QTest::keyClick(&list_, Qt::Key_End);
  ASSERT_EQ(choices_.count(), 3);
  EXPECT_EQ(choices_.at(2).at(0).toString(), "Mega2560");
  QTest::keyClick(&list_, Qt::Key_Down);  // already at the end: nothing changes
  EXPECT_EQ(choices_.count(), 3);
}

// A wheel turn down over the list, as the window system delivers it.
bool TurnWheelDown(DropDownList& list) {
  // An angle delta of (0,-120) is one wheel notch turned towards the user, which in a combo box
  // moves to the next item.
  const QPointF centre(list.width() / 2.0, list.height() / 2.0);
  QWheelEvent turn(centre, list.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  return QApplication::sendEvent(&list, &turn);
}

// Without the focus, two notches leave Uno selected, raise nothing and take no focus. With the
// focus, each notch moves one item and raises one choice: Nano, then Mega2560.
TEST(DropDownListWheel, OnlyAListWithTheFocusTakesTheWheelAndThenEachStepIsAChoice) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new DropDownList;
  auto* other = new QLineEdit;
  layout->addWidget(list);
  layout->addWidget(other);
  for (const char* item : {"Uno", "Nano", "Mega2560"}) {
    list->AppendItem(QString::fromLatin1(item));
  }
  QSignalSpy choices(list, &DropDownList::userSelected);
  window.show();
  QApplication::setActiveWindow(&window);
  // The window has to be active before `setFocus` can give any child the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  ASSERT_TRUE(other->hasFocus());

  TurnWheelDown(*list);
  TurnWheelDown(*list);
  EXPECT_EQ(list->SelectedText(), "Uno");
  EXPECT_EQ(choices.count(), 0);
  EXPECT_TRUE(other->hasFocus()) << "the wheel took the focus";

  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  TurnWheelDown(*list);
  TurnWheelDown(*list);
  ASSERT_EQ(choices.count(), 2);
  EXPECT_EQ(choices.at(0).at(0).toString(), "Nano");
  EXPECT_EQ(choices.at(1).at(0).toString(), "Mega2560");
  EXPECT_EQ(list->SelectedText(), "Mega2560");
}

// `pick` opens the popup, makes `row` current and confirms it with Return. Row 0 is Uno, already
// selected, so it is no choice. Row 2 is a choice once, and then again only after the program has
// moved the selection away.
TEST_F(DropDownListTest, APickInTheOpenListIsTheUsersChoiceUnlessItKeepsTheSelection) {
  const auto pick = [this](int row) {
    list_.showPopup();
    QAbstractItemView* view = list_.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
  };

  pick(0);
  EXPECT_EQ(choices_.count(), 0) << "the item the program selected is no choice of the user's";

  pick(2);
  ASSERT_EQ(choices_.count(), 1);
  EXPECT_EQ(choices_.at(0).at(0).toString(), "nano old");

  pick(2);
  EXPECT_EQ(choices_.count(), 1) << "the item that was already selected is no new choice";

  // After the program has selected another item, picking the earlier one is a choice again.
  list_.SelectByText(QStringLiteral("Uno"));
  pick(2);
  ASSERT_EQ(choices_.count(), 2);
  EXPECT_EQ(choices_.at(1).at(0).toString(), "nano old");
}

// The match ignores case and is whole-text, unless there is a '*': then only the text before the
// first '*' must begin the item. So "Nan" matches nothing, "nano*" takes the first such item
// (Nano, 1), "*" takes item 0, and "Mega2560 " fails on its trailing space. When nothing matches,
// the selection is cleared to -1.
TEST_F(DropDownListTest, SelectByTextFollowsTheAsteriskRuleIgnoringCase) {
  struct Case {
    const char* text;
    int selected;
  };
  const Case cases[] = {
      {"Nano", 1},    {"NANO", 1},       {"nano OLD", 2},     {"Nan", -1},
      {"nano*", 1},   {"nano o*", 2},    {"MEG*whatever", 3}, {"*", 0},
      {"Uno*x*y", 0}, {"Mega2560 ", -1}, {"Due", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting each case from index 3 makes a -1 show that the selection was cleared rather than
    // left in place.
    list_.setCurrentIndex(3);
    list_.SelectByText(QString::fromLatin1(c.text));
    EXPECT_EQ(list_.currentIndex(), c.selected);
    EXPECT_EQ(list_.SelectedText(), c.selected < 0 ? QString() : list_.itemText(c.selected));
  }
  EXPECT_EQ(choices_.count(), 0);
}

// An empty text keeps the current index, whether it is 2 or -1.
TEST_F(DropDownListTest, AnEmptyTextKeepsTheSelectionOrItsLack) {
  list_.setCurrentIndex(2);
  list_.SelectByText(QString());
  EXPECT_EQ(list_.currentIndex(), 2);

  list_.SelectByText(QStringLiteral("no such item"));
  list_.SelectByText(QString());
  EXPECT_EQ(list_.currentIndex(), -1);
  EXPECT_EQ(list_.SelectedText(), QString());
}

// With no selection, appending selects the list's first item (Uno), not the one appended. An empty
// list has no selected text until its first item comes.
TEST_F(DropDownListTest, AppendingToAListWithoutSelectionSelectsItsFirstItem) {
  list_.SelectByText(QStringLiteral("no such item"));
  list_.AppendItem(QStringLiteral("Due"));
  EXPECT_EQ(list_.SelectedText(), "Uno");

  DropDownList empty;
  EXPECT_EQ(empty.SelectedText(), QString());
  empty.AppendItem(QStringLiteral("/dev/ttyACM0"));
  empty.AppendItem(QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(empty.SelectedText(), "/dev/ttyACM0");
}

}  // namespace
}  // namespace quillbrook
