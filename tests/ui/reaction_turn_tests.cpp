// reaction_turn_tests.cpp: the window's own reactions run at once until the program hands in a
// turn, then only when the turn runs them, in order.
#include "ui/reaction_turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillbrook {
namespace {

TEST(ReactionTurn, RunsAtOnceUntilATurnIsSetThenInTheTurnsOrder) {
  ReactionTurn turn;
  std::vector<std::string> ran;
  turn.Run([&] { ran.push_back("before any turn"); });
  EXPECT_EQ(ran, (std::vector<std::string>{"before any turn"}));

  std::vector<std::function<void()>> kept;
  turn.Set([&](std::function<void()> reaction) { kept.push_back(std::move(reaction)); });
  turn.Run([&] { ran.push_back("options"); });
  turn.Run([&] { ran.push_back("drop"); });
  EXPECT_EQ(ran.size(), 1U) << "kept by the turn, not run past it";
  ASSERT_EQ(kept.size(), 2U);
  for (const auto& reaction : kept) {
    reaction();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"before any turn", "options", "drop"}));

  turn.Set(nullptr);
  turn.Run([&] { ran.push_back("after the turn is taken back"); });
  EXPECT_EQ(ran.back(), "after the turn is taken back");
  EXPECT_EQ(kept.size(), 2U);
}

}  // namespace
}  // namespace quillbrook
