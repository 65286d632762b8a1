// panel_claim_win32_tests.cpp: one panel per settings file.
#include "ui/win32/panel_claim_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/ui/win32/message_pump.h"

namespace quillbrook {
namespace {

using namespace std::chrono_literals;

// A directory of this test's own: claims are per session, and tests of other runs may hold theirs.
std::string TestDirectory() {
  // The process id keeps this path apart from other runs' paths, so a claim still held by another
  // process cannot make these tests fail.
  return "C:\\quillbrook-claim-test-" + std::to_string(GetCurrentProcessId());
}

// ClaimName must ignore case, resolve "..", and treat '/' as '\\'. A different file name, or a
// directory that only shares a prefix, must give a different name.
TEST(PanelClaimWin32, EverySpellingOfOneFileHasOneNameAndOtherFilesOthers) {
  const std::string directory = TestDirectory();
  const std::wstring name = PanelClaimWin32::ClaimName(directory + "\\quillbrook.ini");
  EXPECT_EQ(PanelClaimWin32::ClaimName(directory + "\\QUILLBROOK.INI"), name);
  EXPECT_EQ(PanelClaimWin32::ClaimName(directory + "\\sub\\..\\quillbrook.ini"), name);
  EXPECT_EQ(PanelClaimWin32::ClaimName(directory + "/quillbrook.ini"), name);
  EXPECT_NE(PanelClaimWin32::ClaimName(directory + "\\other.ini"), name);
  EXPECT_NE(PanelClaimWin32::ClaimName(directory + "2\\quillbrook.ini"), name);
}

TEST(PanelClaimWin32, ASecondClaimOnTheSameFileFailsAndBringsTheFirstForward) {
  const std::string settings = TestDirectory() + "\\quillbrook.ini";
  const std::unique_ptr<PanelClaimWin32> first = PanelClaimWin32::Claim(settings);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Holds());
  int comeForward = 0;
  // The callback is set before the second claim, so it exists when that claim's request comes in.
  first->SetComeForward([&] { ++comeForward; });

  // The differently cased spelling is refused. The request to come forward arrives through this
  // thread's messages, which is why the pump is needed.
  EXPECT_EQ(PanelClaimWin32::Claim(TestDirectory() + "\\Quillbrook.ini"), nullptr);
  EXPECT_TRUE(testing::PumpMessagesUntil([&] { return comeForward == 1; }, 10s));

  // A claim on another file succeeds while the first is still held.
  const std::unique_ptr<PanelClaimWin32> other =
      PanelClaimWin32::Claim(TestDirectory() + "\\other.ini");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->Holds());
}

TEST(PanelClaimWin32, AClaimGivenUpCanBeTakenAgain) {
  const std::string settings = TestDirectory() + "\\again.ini";
  std::unique_ptr<PanelClaimWin32> first = PanelClaimWin32::Claim(settings);
  ASSERT_NE(first, nullptr);
  // Destroying the holder gives the claim up, so the same path can be claimed again at once.
  first.reset();
  EXPECT_NE(PanelClaimWin32::Claim(settings), nullptr);
}

}  // namespace
}  // namespace quillbrook
