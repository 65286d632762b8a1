// hint_rules_tests.cpp: when a tooltip appears, changes and goes, on the virtual clock, and where
// it is placed.
#include "ui/hint_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;

// Writes down what the rules ask of the tip window, each call as a short line.
class RecordingSurface : public HintSurface {
 public:
  void Show(HintControl control, const std::string& text, ScreenPoint pointer) override {
    calls_ += "show " + names_.at(control) + " '" + text + "' at " + std::to_string(pointer.x) +
              "," + std::to_string(pointer.y) + "; ";
  }
  void SetText(const std::string& text) override { calls_ += "text '" + text + "'; "; }
  void Hide() override { calls_ += "hide; "; }
  bool IsVisible(HintControl control) const override { return !hidden_.contains(control); }

  std::string Calls() { return std::exchange(calls_, {}); }

  std::map<HintControl, std::string> names_;
  std::set<HintControl> hidden_;

 private:
  std::string calls_;
};

class HintRulesTest : public ::testing::Test {
 protected:
  HintRulesTest() {
    surface_.names_ = {{&options_, "options"}, {&rescan_, "rescan"}, {&bare_, "bare"}};
    rules_.AddTip(&options_, "Options");
    rules_.AddTip(&rescan_, "Rescan ports");
  }

  testing::VirtualClock clock_;
  RecordingSurface surface_;
  HintRules rules_{clock_, surface_};
  // Stand-ins for the controls: the rules only compare their addresses.
  int options_ = 0;
  int rescan_ = 0;
  int bare_ = 0;
};

TEST_F(HintRulesTest, AppearsAfterTheRestAndGoesAfterTheShowTimeThenWaitsForALeave) {
  rules_.PointerEntered(&options_, {10, 10});
  clock_.Advance(400ms);
  rules_.PointerMoved(&options_, {12, 11});  // not resting yet: the countdown starts over
  clock_.Advance(499ms);
  EXPECT_EQ(surface_.Calls(), "");
  clock_.Advance(1ms);
  EXPECT_EQ(surface_.Calls(), "show options 'Options' at 12,11; ");
  EXPECT_EQ(rules_.ShownFor(), &options_);

  rules_.PointerMoved(&options_, {14, 11});  // moving on a shown tip neither hides nor moves it
  clock_.Advance(4999ms);
  EXPECT_TRUE(rules_.IsShown());
  clock_.Advance(1ms);
  EXPECT_EQ(surface_.Calls(), "hide; ");
  EXPECT_FALSE(rules_.IsShown());
  EXPECT_EQ(rules_.ShownFor(), nullptr);

  // Gone on its own, it waits for the pointer to leave and come back.
  rules_.PointerMoved(&options_, {15, 15});
  clock_.Advance(10s);
  EXPECT_EQ(surface_.Calls(), "");
  rules_.PointerGone(&options_);
  rules_.PointerEntered(&options_, {16, 16});
  clock_.Advance(500ms);
  EXPECT_EQ(surface_.Calls(), "show options 'Options' at 16,16; ");
}

TEST_F(HintRulesTest, APressRetiresTheTipShownOrComingUntilThePointerLeaves) {
  for (const auto shownBeforePress : {true, false}) {
    rules_.PointerEntered(&rescan_, {5, 5});
    clock_.Advance(shownBeforePress ? 500ms : 300ms);
    rules_.ButtonPressed(&rescan_);
    EXPECT_FALSE(rules_.IsShown());
    rules_.PointerMoved(&rescan_, {6, 6});
    clock_.Advance(10s);
    EXPECT_EQ(surface_.Calls(), shownBeforePress ? "show rescan 'Rescan ports' at 5,5; hide; " : "")
        << shownBeforePress;
    rules_.PointerGone(&rescan_);
    EXPECT_EQ(surface_.Calls(), "") << "nothing shown, nothing to hide";
  }
  // A press on another control than the hovered one changes nothing.
  rules_.PointerEntered(&rescan_, {5, 5});
  rules_.ButtonPressed(&options_);
  clock_.Advance(500ms);
  EXPECT_EQ(surface_.Calls(), "show rescan 'Rescan ports' at 5,5; ");
}

TEST_F(HintRulesTest, LeavingHidingOrDestroyingTheControlTakesTheTipAwayAtOnce) {
  const struct {
    const char* why;
    std::function<void(HintRules&, HintControl)> gone;
    bool tipKept;
  } cases[] = {
      {"the pointer leaves", [](HintRules& r, HintControl c) { r.PointerGone(c); }, true},
      {"the control is destroyed", [](HintRules& r, HintControl c) { r.Forget(c); }, false},
  };
  for (const auto& c : cases) {
    HintRules rules(clock_, surface_);
    rules.AddTip(&options_, "Options");
    rules.PointerEntered(&options_, {1, 1});
    clock_.Advance(500ms);
    ASSERT_TRUE(rules.IsShown()) << c.why;
    c.gone(rules, &options_);
    EXPECT_FALSE(rules.IsShown()) << c.why;
    EXPECT_EQ(surface_.Calls(), "show options 'Options' at 1,1; hide; ") << c.why;
    EXPECT_EQ(rules.HasTip(&options_), c.tipKept) << c.why;
    // On the way but not yet shown: it never comes.
    rules.PointerEntered(&options_, {1, 1});
    clock_.Advance(200ms);
    c.gone(rules, &options_);
    clock_.Advance(10s);
    EXPECT_EQ(surface_.Calls(), "") << c.why;
  }
  // A control hidden while the pointer rested on it shows no tip.
  surface_.hidden_.insert(&rescan_);
  rules_.PointerEntered(&rescan_, {1, 1});
  clock_.Advance(1s);
  EXPECT_EQ(surface_.Calls(), "");
  EXPECT_FALSE(rules_.IsShown());
}

TEST_F(HintRulesTest, SetHintChangesTheShownTipAtOnceAndOnlyItsOwn) {
  rules_.PointerEntered(&options_, {1, 1});
  clock_.Advance(500ms);
  EXPECT_EQ(surface_.Calls(), "show options 'Options' at 1,1; ");

  EXPECT_TRUE(rules_.SetHint(&rescan_, "not the one shown"));
  EXPECT_TRUE(rules_.SetHint(&options_, "Changes detected! & more"));
  EXPECT_EQ(surface_.Calls(), "text 'Changes detected! & more'; ");
  EXPECT_EQ(rules_.Hint(&options_), "Changes detected! & more");
  EXPECT_EQ(rules_.Hint(&rescan_), "not the one shown");
  // As a drop-down list's items change the hint under a shown tip.
  EXPECT_TRUE(rules_.SetHint(&options_, "second item"));
  EXPECT_TRUE(rules_.SetHint(&options_, "third item"));
  EXPECT_EQ(surface_.Calls(), "text 'second item'; text 'third item'; ");
  // The show time is not started again by a new text.
  clock_.Advance(4999ms);
  EXPECT_EQ(surface_.Calls(), "");
  clock_.Advance(1ms);
  EXPECT_EQ(surface_.Calls(), "hide; ");

  // An empty text hides a shown tip, and shows nothing until a text is set again.
  rules_.PointerGone(&options_);
  rules_.PointerEntered(&options_, {1, 1});
  clock_.Advance(500ms);
  EXPECT_TRUE(rules_.SetHint(&options_, ""));
  EXPECT_EQ(surface_.Calls(), "show options 'third item' at 1,1; hide; ");
  rules_.PointerGone(&options_);
  rules_.PointerEntered(&options_, {1, 1});
  clock_.Advance(1s);
  EXPECT_EQ(surface_.Calls(), "");
}

TEST_F(HintRulesTest, AControlWithoutTipShowsNothingAndIsLeftAlone) {
  rules_.PointerEntered(&bare_, {1, 1});
  rules_.PointerMoved(&bare_, {2, 2});
  clock_.Advance(1s);
  EXPECT_EQ(surface_.Calls(), "");
  EXPECT_FALSE(rules_.HasTip(&bare_));
  EXPECT_FALSE(rules_.SetHint(&bare_, "ignored"));
  EXPECT_EQ(rules_.Hint(&bare_), "");
  EXPECT_FALSE(rules_.HasTip(&bare_)) << "SetHint gives no tooltip";

  // Moving from a tip's control onto another hides the first tip and rests anew.
  rules_.PointerEntered(&options_, {1, 1});
  clock_.Advance(500ms);
  rules_.PointerMoved(&rescan_, {60, 1});
  EXPECT_EQ(surface_.Calls(), "show options 'Options' at 1,1; hide; ");
  clock_.Advance(500ms);
  EXPECT_EQ(surface_.Calls(), "show rescan 'Rescan ports' at 60,1; ");
  // A second AddTip keeps the first text.
  rules_.AddTip(&rescan_, "other");
  EXPECT_EQ(rules_.Hint(&rescan_), "Rescan ports");
}

TEST(TipPlace, BelowThePointerKeptInsideTheWorkAreaFlippedAboveAtItsBottom) {
  // A work area right of a 1920 px monitor, above a task bar.
  constexpr WindowRect kWork{1920, 0, 1280, 984};
  const struct {
    const char* why;
    ScreenPoint pointer;
    int width;
    int height;
    ScreenPoint place;
  } cases[] = {
      {"room everywhere: 20 px below the pointer", {2000, 300}, 80, 15, {2000, 320}},
      {"at the right edge: moved left to end on it", {3150, 300}, 80, 15, {3120, 300 + 20}},
      {"just fitting at the right edge", {3120, 300}, 80, 15, {3120, 320}},
      {"left of the work area: moved right onto it", {1900, 300}, 80, 15, {1920, 320}},
      {"wider than the work area: its beginning at the left edge",
       {2500, 300},
       2000,
       15,
       {1920, 320}},
      {"just fitting at the bottom", {2000, 949}, 80, 15, {2000, 969}},
      {"one pixel past the bottom: above the pointer", {2000, 950}, 80, 15, {2000, 934}},
      {"at the bottom right corner: left and above", {3199, 983}, 80, 15, {3120, 967}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TipPlace(c.pointer, c.width, c.height, kWork), c.place) << c.why;
  }
}

}  // namespace
}  // namespace quillbrook
