// frame_player_tests.cpp: the frames of a status picture follow each other by their own delays on
// the virtual clock, loop for ever and start over at every show.
#include "ui/frame_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class FramePlayerTest : public ::testing::Test {
 protected:
  // The frames shown so far, each as "index@time", then forgotten.
  std::string Shown() {
    std::string text;
    for (const std::string& step : shown_) {
      text += step + " ";
    }
    shown_.clear();
    return text;
  }

  testing::VirtualClock clock_;
  std::vector<std::string> shown_;
  FramePlayer player_{
      clock_, [this](std::size_t index) {
        shown_.push_back(std::to_string(index) + "@" + std::to_string(clock_.Now().count()));
      }};
};

TEST(FramePlayer, EachFrameStaysForItsOwnDelayAndTheFirstFollowsTheLast) {
  const struct {
    const char* why;
    std::vector<milliseconds> delays;
    milliseconds span;
    std::string expected;
  } cases[] = {
      {"five frames of 200 ms, twice round",
       {200ms, 200ms, 200ms, 200ms, 200ms},
       2000ms,
       "0@0 1@200 2@400 3@600 4@800 0@1000 1@1200 2@1400 3@1600 4@1800 0@2000 "},
      {"frames of their own lengths",
       {100ms, 300ms, 50ms},
       900ms,
       "0@0 1@100 2@400 0@450 1@550 2@850 0@900 "},
      {"a frame without a time of its own stays 10 ms, as one of 3 ms does",
       {0ms, 3ms, 100ms},
       130ms,
       "0@0 1@10 2@20 0@120 1@130 "},
      {"a still picture stays", {100ms}, 5000ms, "0@0 "},
      {"no frames: nothing to show", {}, 5000ms, ""},
  };
  for (const auto& c : cases) {
    testing::VirtualClock clock;
    std::vector<std::string> shown;
    FramePlayer player(clock, [&](std::size_t index) {
      shown.push_back(std::to_string(index) + "@" + std::to_string(clock.Now().count()));
    });
    player.Play(c.delays);
    clock.Advance(c.span);
    std::string text;
    for (const std::string& step : shown) {
      text += step + " ";
    }
    EXPECT_EQ(text, c.expected) << c.why;
  }
}

TEST_F(FramePlayerTest, PlayingAgainStartsOverAtTheFirstFrameWithOneStepPending) {
  player_.Play({200ms, 200ms, 200ms});
  clock_.Advance(500ms);  // in the third frame, 100 ms before the next step
  EXPECT_EQ(Shown(), "0@0 1@200 2@400 ");
  EXPECT_EQ(player_.Current(), 2u);

  player_.Play({200ms, 200ms, 200ms});
  EXPECT_EQ(Shown(), "0@500 ");
  // The step that was due at 600 ms must not come, nor a second one beside the new.
  clock_.Advance(199ms);
  EXPECT_EQ(Shown(), "");
  clock_.Advance(201ms);
  EXPECT_EQ(Shown(), "1@700 2@900 ");

  // Another picture with delays of its own, shown in the middle of a frame.
  clock_.Advance(50ms);
  player_.Play({30ms, 40ms});
  clock_.Advance(100ms);
  EXPECT_EQ(Shown(), "0@950 1@980 0@1020 1@1050 ");

  // A still picture ends the animation.
  player_.Play({40ms});
  clock_.Advance(1000ms);
  EXPECT_EQ(Shown(), "0@1050 ");

  player_.Play({30ms, 40ms});
  player_.Stop();
  clock_.Advance(1000ms);
  EXPECT_EQ(Shown(), "0@2050 ") << "stopped: no step after the first frame";
}

}  // namespace
}  // namespace quillbrook
