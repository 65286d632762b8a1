// close_in_turn_win32_tests.cpp: a close request waits for a run with log; the session's end not.
#include "ui/win32/close_in_turn_win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillbrook {
namespace {

// The program's side: keeps a close while `running` says a run with log goes on.
struct ProgramSide {
  bool running = false;
  int deferrals = 0;
  std::function<void()> kept;

  bool Defer(std::function<void()> close) {
    ++deferrals;
    if (!running) {
      return false;
    }
    kept = std::move(close);
    return true;
  }
};

struct Fixture {
  ProgramSide program;
  int closes = 0;
  std::unique_ptr<CloseInTurnWin32> closer = std::make_unique<CloseInTurnWin32>(
      [this](std::function<void()> close) { return program.Defer(std::move(close)); },
      [this] { ++closes; });
};

TEST(CloseInTurnWin32, WithoutARunWithLogARequestClosesAtOnceAndOnlyOnce) {
  Fixture fixture;
  fixture.closer->Request();
  EXPECT_EQ(fixture.closes, 1);
  EXPECT_TRUE(fixture.closer->Closed());
  fixture.closer->Request();
  fixture.closer->CloseAtOnce();
  EXPECT_EQ(fixture.closes, 1);
}

TEST(CloseInTurnWin32, DuringARunWithLogOneRequestWaitsForItsEnd) {
  Fixture fixture;
  fixture.program.running = true;
  fixture.closer->Request();
  EXPECT_EQ(fixture.closes, 0);
  EXPECT_TRUE(fixture.closer->Waiting());
  // More requests meanwhile add nothing: the program is not asked again.
  fixture.closer->Request();
  EXPECT_EQ(fixture.program.deferrals, 1);
  ASSERT_TRUE(fixture.program.kept);
  fixture.program.kept();
  EXPECT_EQ(fixture.closes, 1);
  EXPECT_FALSE(fixture.closer->Waiting());
}

TEST(CloseInTurnWin32, TheEndOfTheSessionClosesAtOnceAndTheWaitingCloseAddsNothing) {
  Fixture fixture;
  fixture.program.running = true;
  fixture.closer->Request();
  fixture.closer->CloseAtOnce();
  EXPECT_EQ(fixture.closes, 1);
  fixture.program.kept();
  EXPECT_EQ(fixture.closes, 1);
}

TEST(CloseInTurnWin32, AWaitingCloseThatOutlivesItsCloserDoesNothing) {
  Fixture fixture;
  fixture.program.running = true;
  fixture.closer->Request();
  fixture.closer.reset();
  fixture.program.kept();
  EXPECT_EQ(fixture.closes, 0);
}

}  // namespace
}  // namespace quillbrook
