// panel_folding_tests.cpp: the panel's heights from each state and with the delayed collapse, on
// the virtual clock.
#include "ui/panel_folding.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/virtual_clock.h"
#include "ui/panel_geometry.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;

// Short names for the two heights the folding asks the window to take.
constexpr int kUp = kPanelCollapsedHeight;
constexpr int kDown = kPanelExpandedHeight;

// Heights the folding asks for, in order, so that a step that asks for none is told from one that
// asks for the height the window already has.
struct Window {
  // Declared before `folding` so that the clock is built first and outlives it. The folding's
  // callback only appends to `heights`.
  testing::VirtualClock clock;
  std::vector<int> heights;
  PanelFolding folding{clock, [this](int height) { heights.push_back(height); }};
};

// Each run starts from a fresh Window, and each step clears `heights` before acting, so an empty
// list means the step asked for nothing. Collapse asks for kUp even when already collapsed, while
// a second expand asks for nothing. The countdown runs 100 ms from its first start: a restart at
// 60 ms does not move its end, so 40 ms more collapses. A toggle during the countdown does not
// stop it.
TEST(PanelFolding, HeightsFollowTheOperationsAndTheCountdown) {
  struct Step {
    const char* what;
    std::function<void(Window&)> action;
    std::vector<int> heights;  // asked for by this step alone
    bool expanded;
    bool counting;
  };
  const auto toggle = [](Window& w) { w.folding.Toggle(); };
  const auto expand = [](Window& w) { w.folding.Expand(); };
  const auto collapse = [](Window& w) { w.folding.Collapse(); };
  const auto start = [](Window& w) { w.folding.StartCollapseTimer(); };
  // Builds a step that advances the shared virtual clock by `span`, so that timers due by then
  // fire inside the step.
  const auto advance = [](std::chrono::milliseconds span) {
    return [span](Window& w) { w.clock.Advance(span); };
  };
  const struct {
    const char* run;
    std::vector<Step> steps;
  } runs[] = {
      {"options button",
       {{"toggle from collapsed", toggle, {kDown}, true, false},
        {"toggle from expanded", toggle, {kUp}, false, false}}},
      {"expand",
       {{"from collapsed", expand, {kDown}, true, false},
        {"again, left alone", expand, {}, true, false},
        {"collapse from expanded", collapse, {kUp}, false, false}}},
      {"shown with a saved height of any size, collapsed in the flag",
       {{"collapse still takes the collapsed height", collapse, {kUp}, false, false},
        {"and again", collapse, {kUp}, false, false},
        {"toggle then expands", toggle, {kDown}, true, false}}},
      {"countdown from the start",
       {{"started", start, {}, false, true},
        {"99 ms", advance(99ms), {}, false, true},
        {"100 ms", advance(1ms), {kUp}, false, false},
        {"long after, nothing more", advance(1000ms), {}, false, false}}},
      {"a running countdown goes on",
       {{"started", start, {}, false, true},
        {"60 ms", advance(60ms), {}, false, true},
        {"started again", start, {}, false, true},
        {"100 ms after the first start", advance(40ms), {kUp}, false, false}}},
      {"expanded by the user while counting",
       {{"started", start, {}, false, true},
        {"options within the first 100 ms", toggle, {kDown}, true, true},
        {"the countdown's end collapses", advance(100ms), {kUp}, false, false},
        {"options after it", toggle, {kDown}, true, false}}},
      {"a countdown after the last one ended",
       {{"started", start, {}, false, true},
        {"ended", advance(100ms), {kUp}, false, false},
        {"expanded", expand, {kDown}, true, false},
        {"started anew", start, {}, true, true},
        {"ends with a collapse", advance(100ms), {kUp}, false, false}}},
  };
  for (const auto& run : runs) {
    Window window;
    for (const Step& step : run.steps) {
      SCOPED_TRACE(std::string(run.run) + ": " + step.what);
      window.heights.clear();
      step.action(window);
      EXPECT_EQ(window.heights, step.heights);
      EXPECT_EQ(window.folding.Expanded(), step.expanded);
      EXPECT_EQ(window.folding.CollapseTimerRunning(), step.counting);
    }
  }
}

// The folding is destroyed at the end of the inner block with its countdown still running.
TEST(PanelFolding, ADestroyedFoldingLeavesTheWindowAlone) {
  testing::VirtualClock clock;
  std::vector<int> heights;
  {
    PanelFolding folding(clock, [&](int height) { heights.push_back(height); });
    folding.StartCollapseTimer();
  }
  // Advancing a full delay past that point must ask for no height, since the callback would write
  // to a window already gone.
  clock.Advance(PanelFolding::kCollapseDelay);
  EXPECT_TRUE(heights.empty()) << "a countdown outliving the window would size a window gone";
}

}  // namespace
}  // namespace quillbrook
