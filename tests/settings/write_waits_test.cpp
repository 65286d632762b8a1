// write_waits_test.cpp: how long a write of the settings file waits for the lock and for another
// program's save, on a clock that moves only by the pauses asked for.
#include "settings/write_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace quillbrook {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

class PausedClock final : public WaitClock {
 public:
  nanoseconds Now() const override { return now_; }
  void Pause(nanoseconds span) override {
    pauses_.push_back(span);
    now_ += span;
  }
  const std::vector<nanoseconds>& pauses() const { return pauses_; }

 private:
  nanoseconds now_{0};
  std::vector<nanoseconds> pauses_;
};

// The lock is tried until it is had or the limit is spent, never in a spin and never longer than
// the limit: pauses of 1 ms that double up to 50 ms, the last one cut to what is left.
TEST(RetryUntil, TriesUntilSuccessOrTheLimitInGrowingPauses) {
  struct Case {
    const char* name;
    int succeedsAt;  // the attempt that succeeds; 0: none
    bool had;
    milliseconds waited;
  };
  for (const Case& c : {Case{"free at once", 1, true, milliseconds(0)},
                        Case{"free at the fourth look", 4, true, milliseconds(1 + 2 + 4)},
                        Case{"free at the tenth look", 10, true,
                             milliseconds(1 + 2 + 4 + 8 + 16 + 32 + 50 + 50 + 50)},
                        Case{"held for good", 0, false, kWaitLimit}}) {
    SCOPED_TRACE(c.name);
    PausedClock clock;
    int attempts = 0;
    const bool had = RetryUntil([&] { return ++attempts == c.succeedsAt; }, kWaitLimit, clock);
    EXPECT_EQ(had, c.had);
    EXPECT_EQ(clock.Now(), c.waited);
    for (const nanoseconds pause : clock.pauses()) {
      EXPECT_GT(pause, nanoseconds::zero());
      EXPECT_LE(pause, milliseconds(50));
    }
    if (!c.had) {
      // Tried once more at the limit itself, after the pause that reached it.
      EXPECT_EQ(attempts, static_cast<int>(clock.pauses().size()) + 1);
    }
  }
}

// A version younger than the settle time waits out the rest of it; an old one, one from a clock far
// ahead, and one waited for up to the limit are used at once; the wait never passes the limit.
TEST(SettleWait, WaitsOutTheRestOfTheSettleTimeWithinTheLimit) {
  struct Case {
    const char* name;
    milliseconds sinceLastWrite;
    milliseconds waited;
    milliseconds wait;
  };
  for (const Case& c : {
           Case{"just written", milliseconds(0), milliseconds(0), kSettleTime},
           Case{"written 30 ms ago", milliseconds(30), milliseconds(0),
                kSettleTime - milliseconds(30)},
           Case{"settled", kSettleTime, milliseconds(0), milliseconds(0)},
           Case{"long ago", milliseconds(3600000), milliseconds(0), milliseconds(0)},
           Case{"a clock a little ahead", -milliseconds(20), milliseconds(0),
                kSettleTime + milliseconds(20)},
           Case{"a clock far ahead", -milliseconds(3600000), milliseconds(0), milliseconds(0)},
           Case{"near the limit", milliseconds(0), kWaitLimit - milliseconds(30), milliseconds(30)},
           Case{"at the limit", milliseconds(0), kWaitLimit, milliseconds(0)},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettleWait(c.sinceLastWrite, c.waited), c.wait);
  }
}

TEST(OwnVersions, TheLatestWrittenVersionsAreKnownAsOwnAndLinesAppendedToTheLatestToo) {
  const FileVersion first{1, 2, 3, 4};
  const FileVersion other{1, 2, 3, 5};
  RememberOwnVersion(first, "[a]\n");
  EXPECT_TRUE(IsOwnVersion(first));
  EXPECT_FALSE(IsOwnVersion(other)) << "another time of the same file is another program's";
  struct Case {
    const char* name;
    FileVersion now;
    const char* text;
    bool extends;
  };
  for (const Case& c :
       {Case{"as written", first, "[a]\n", true},
        Case{"a line appended", other, "[a]\nk=1\n", true}, Case{"cut", other, "[a", false},
        Case{"emptied", other, "", false}, Case{"rewritten", other, "[b]\n", false},
        Case{"another file", FileVersion{1, 7, 3, 4}, "[a]\nk=1\n", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtendsOwnVersion(c.now, c.text), c.extends);
  }
  // Many later versions push the first out: a version from long ago is not taken as ours.
  for (std::uint64_t i = 0; i < 64; ++i) {
    RememberOwnVersion(FileVersion{9, i, 0, 0}, "");
  }
  EXPECT_FALSE(IsOwnVersion(first));
  EXPECT_FALSE(ExtendsOwnVersion(other, "[a]\nk=1\n"));
  EXPECT_TRUE(IsOwnVersion(FileVersion{9, 63, 0, 0}));
}

}  // namespace
}  // namespace quillbrook
