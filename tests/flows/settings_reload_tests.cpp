// settings_reload_tests.cpp: which change records reload the settings, what a reload runs, and
// when another program's save is taken over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "settings/settings_reload.h"
#include "settings/write_waits.h"
#include "tests/support/fake_directory_watcher.h"
#include "tests/support/journal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using testing::FakeDirectoryWatcher;
using testing::FakeWatcherFactory;
using testing::Journal;
using testing::VirtualClock;

class SettingsReloadTest : public ::testing::Test {
 protected:
  FakeDirectoryWatcher& Watcher() { return *watchers_.Get("SettingsWatch"); }
  int Reloads() const {
    return static_cast<int>(std::count(journal_.entries().begin(), journal_.entries().end(),
                                       std::string("load type list")));
  }

  Journal journal_;
  VirtualClock clock_;
  FakeWatcherFactory watchers_{{"SettingsWatch"}, &journal_};
  SettingsReload reload_{[this](DirectoryWatcher::ChangeHandler onChange) {
                           return watchers_.Create(std::move(onChange));
                         },
                         clock_, "settings/dir/quillbrook.ini",
                         SettingsReload::Steps{[this] { journal_.Add("load type list"); },
                                               [this] { journal_.Add("rescan ports"); },
                                               [this] { journal_.Add("load HEX path"); }}};
};

TEST_F(SettingsReloadTest, WatchesTheSettingsDirectoryOnlyOnceStarted) {
  EXPECT_FALSE(Watcher().running());
  EXPECT_TRUE(Watcher().starts().empty());
  EXPECT_TRUE(reload_.StartSettingsWatch());
  EXPECT_THAT(Watcher().starts(), ElementsAre("settings/dir/"));
  journal_.Take();
  ASSERT_TRUE(Watcher().Deliver(kFileModified, "settings/dir/quillbrook.ini"));
  clock_.Advance(kSettleTime);
  EXPECT_THAT(journal_.Take(), ElementsAre("load type list", "rescan ports", "load HEX path"));
}

TEST_F(SettingsReloadTest, EachModificationOfTheSettingsFileInAnyCaseReloadsInOrder) {
  ASSERT_TRUE(reload_.StartSettingsWatch());
  journal_.Take();
  struct Record {
    int action;
    const char* name;
    int reloads;
  };
  for (const Record& record :
       {Record{kFileModified, "quillbrook.ini", 1}, Record{kFileModified, "Quillbrook.ini", 1},
        Record{kFileModified, "QUILLBROOK.INI", 1}, Record{kFileModified, "quillbrook.ini~", 0},
        Record{kFileModified, ".quillbrook.ini.swp", 0}, Record{kFileModified, "quillbrook", 0},
        Record{kFileModified, "other.ini", 0}, Record{kChangesLost, "", 0},
        Record{kFileAdded, "quillbrook.ini", 0}, Record{kFileRemoved, "quillbrook.ini", 0},
        Record{kFileRenamedFrom, "quillbrook.ini", 0},
        Record{kFileRenamedTo, "quillbrook.ini", 0}}) {
    const int before = Reloads();
    Watcher().Deliver(record.action, std::string("settings/dir/") + record.name);
    clock_.Advance(kSettleTime);
    EXPECT_EQ(Reloads() - before, record.reloads) << record.action << " " << record.name;
  }
  journal_.Take();
  // Two matching records, each settled: two reloads, one after the other, each in the order of
  // its steps.
  Watcher().Deliver(kFileModified, "settings/dir/quillbrook.ini");
  clock_.Advance(kSettleTime);
  Watcher().Deliver(kFileModified, "settings/dir/quillbrook.ini");
  clock_.Advance(kSettleTime);
  EXPECT_THAT(journal_.Take(), ElementsAre("load type list", "rescan ports", "load HEX path",
                                           "load type list", "rescan ports", "load HEX path"));
}

// A real file saved by this process and by another program. The process's own versions reload at
// once; another program's, once they stayed the same for the settle time on the timers (an editor
// that truncates, pauses and writes is reloaded only with its whole save); one that never settles
// is taken as it is after the wait limit.
TEST(SettingsReloadSettling, AnotherProgramsSaveIsReloadedOnlyOnceItHasSettled) {
  using std::chrono::milliseconds;
  enum class By { kUs, kOther, kNobody };
  struct Save {
    By by;
    std::string text;  // another program's save
    milliseconds after;
    int reloadsThen;  // reloads seen once `after` has passed on the timers
  };
  struct Case {
    const char* name;
    std::vector<Save> saves;
  };
  std::vector<Save> neverQuiet;
  const milliseconds often = kSettleTime / 2;
  for (milliseconds at{0}; at < kWaitLimit; at += often) {
    const bool last = at + often == kWaitLimit;
    neverQuiet.push_back({By::kOther, "[a]\nk=" + std::string(neverQuiet.size() + 1, 'x') + "\n",
                          often, last ? 1 : 0});
  }
  const Case cases[] = {
      {"own write: at once", {{By::kUs, "", milliseconds(0), 1}}},
      {"another program's save: once quiet",
       {{By::kOther, "[a]\nk=2\n", kSettleTime - milliseconds(1), 0},
        {By::kNobody, "", milliseconds(1), 1}}},
      {"truncated, then written within the settle time: only the whole save",
       {{By::kOther, "", milliseconds(60), 0},
        {By::kOther, "[Uno]\nhex_file_path=u.hex\n", kSettleTime - milliseconds(60), 0},
        {By::kNobody, "", kSettleTime, 1}}},
      {"saved again and again: after the wait limit, as it is", neverQuiet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = dir.File("quillbrook.ini");
    ASSERT_TRUE(testing::WriteBytes(path, "[a]\nk=1\n"));
    VirtualClock clock;
    FakeWatcherFactory watchers{{"SettingsWatch"}, nullptr};
    std::vector<std::string> reloadedTexts;
    SettingsReload reload(
        [&](DirectoryWatcher::ChangeHandler onChange) {
          return watchers.Create(std::move(onChange));
        },
        clock, path,
        SettingsReload::Steps{
            [&] { reloadedTexts.push_back(testing::ReadBytes(path).value_or("missing")); }, [] {},
            [] {}});
    ASSERT_TRUE(reload.StartSettingsWatch());
    IniFile ours(path);
    for (const Save& save : c.saves) {
      SCOPED_TRACE(clock.Now().count());
      if (save.by == By::kUs) {
        ASSERT_TRUE(ours.WriteString("a", "own", "1"));
      } else if (save.by == By::kOther) {
        ASSERT_TRUE(testing::WriteBytes(path, save.text));
      }
      if (save.by != By::kNobody) {
        watchers.Get("SettingsWatch")->Deliver(kFileModified, path);
      }
      clock.Advance(save.after);
      EXPECT_EQ(static_cast<int>(reloadedTexts.size()), save.reloadsThen);
    }
    for (const std::string& text : reloadedTexts) {
      EXPECT_NE(text, "") << "an empty moment of a save was reloaded";
    }
  }
}

}  // namespace
}  // namespace quillbrook
