// reload_flow_tests.cpp: the running program follows its settings file through the real watch.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "settings/settings_reload.h"
#include "settings/write_waits.h"
#include "tests/flows/program_rig.h"
#if !defined(_WIN32)
#include "tests/support/in_place_editor_linux.h"
#endif

namespace quillbrook {
namespace {

using ::testing::ElementsAre;
using testing::ProgramRig;

class ReloadFlowTest : public ::testing::Test {
 protected:
  std::string Settings(const std::string& sections) const {
    return "[init]\ntype=Mega\n" + sections;
  }
  // Runs the main thread until the settings file has been reloaded since `loads`: every record of
  // the save handed over, then the settle time passed on the timers for another program's save.
  bool ReloadedSince(int loads) { return ReloadedSince(rig_, loads); }
  static bool ReloadedSince(ProgramRig& rig, int loads) {
    if (!rig.Settle(rig.settingsDirectory())) {
      return false;
    }
    rig.AdvanceTo(rig.clock.Now() + kSettleTime);
    return rig.RunUntil([&] { return rig.TypeListLoads() > loads; }) &&
           rig.Settle(rig.settingsDirectory());
  }

  ProgramRig rig_{ProgramRig::Watchers::kReal};
  const std::string uno_ =
      "[Uno]\nport=/dev/ttyACM0\nhex_file_path=" + rig_.HexFile("uno.hex") + "\n";
  const std::string mega_ =
      "[Mega]\nport=/dev/ttyUSB1\nhex_file_path=" + rig_.HexFile("mega.hex") + "\n";
};

TEST_F(ReloadFlowTest, ASectionAddedByHandIsListedInFileOrderWithTheChosenTypeKept) {
  ASSERT_TRUE(rig_.WriteSettings(Settings(uno_ + mega_)));
  rig_.Start();
  const testing::ControlsSnapshot before = rig_.Snapshot();

  ASSERT_TRUE(rig_.WriteSettingsFromAnotherProcess(Settings(uno_ + "[Nano]\n" + mega_)));
  ASSERT_TRUE(ReloadedSince(1));
  EXPECT_THAT(rig_.typeBox.Items(), ElementsAre("Uno", "Nano", "Mega"));
  EXPECT_EQ(rig_.typeBox.Text(), "Mega");
  testing::ControlsSnapshot expected = before;
  expected.types = rig_.typeBox.Items();
  expected.selectedType = 2;
  EXPECT_EQ(rig_.Snapshot(), expected);
}

TEST_F(ReloadFlowTest, RemovingTheChosenTypesSectionLeavesNoTypeAndNoPath) {
  ASSERT_TRUE(rig_.WriteSettings(Settings(uno_ + mega_)));
  rig_.Start();
  ASSERT_EQ(rig_.portBox.Text(), "/dev/ttyUSB1");

  ASSERT_TRUE(rig_.WriteSettingsFromAnotherProcess(Settings(uno_)));
  ASSERT_TRUE(ReloadedSince(1));
  EXPECT_THAT(rig_.typeBox.Items(), ElementsAre("Uno"));
  EXPECT_EQ(rig_.typeBox.Text(), "");
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyACM0");  // no port remembered: the first one
  EXPECT_EQ(rig_.hexPath.Text(), "");
  EXPECT_EQ(rig_.program().hexWatch().hexDirectory(), "");
}

TEST_F(ReloadFlowTest, EveryWriteOfTheProgramReloadsAndTheReloadChangesNothing) {
  ASSERT_TRUE(rig_.WriteSettings(uno_ + mega_));
  rig_.Start();
  struct Action {
    const char* name;
    std::function<void()> run;
  };
  const std::string typed = rig_.HexFile("My Files/a b.hex ");
  const Action actions[] = {
      {"choose a type", [&] { ASSERT_TRUE(rig_.typeBox.UserChoose("Mega")); }},
      {"choose a port", [&] { ASSERT_TRUE(rig_.portBox.UserChoose("/dev/ttyACM0")); }},
      {"type a path", [&] { rig_.hexPath.UserType(typed); }},
      {"type a blank", [&] { rig_.hexPath.UserType(typed + " "); }},
      {"drop a file", [&] { rig_.program().OnFilesDropped({rig_.HexFile("dropped.hex")}); }},
      {"switch to auto", [&] { rig_.program().OnModeButtonClicked(ModeButton::kManualFlash); }},
      {"switch the log on", [&] { rig_.program().OnModeButtonClicked(ModeButton::kNoLog); }},
  };
  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    const int loads = rig_.TypeListLoads();
    const int records = rig_.SettingsFileRecords();
    action.run();
    const testing::ControlsSnapshot after = rig_.Snapshot();
    ASSERT_TRUE(ReloadedSince(loads));
    // One reload for each modification the watch reported, none of which changed a control.
    EXPECT_EQ(rig_.TypeListLoads() - loads, rig_.SettingsFileRecords() - records);
    EXPECT_EQ(rig_.Snapshot(), after);
  }
  EXPECT_EQ(rig_.typeBox.Text(), "Mega");
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyACM0");
  EXPECT_EQ(rig_.hexPath.Text(), rig_.HexFile("dropped.hex"));
  EXPECT_EQ(rig_.hexPath.echoedSets(), 1);
}

TEST_F(ReloadFlowTest, APortThatVanishedIsGoneAfterTheReloadOfAnOwnWrite) {
  ASSERT_TRUE(rig_.WriteSettings(Settings(uno_ + mega_)));
  rig_.Start();
  ASSERT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyACM0", "/dev/ttyUSB1"));
  rig_.presentPorts.erase("/dev/ttyACM0");  // unplugged
  ASSERT_TRUE(rig_.portBox.UserChoose("/dev/ttyUSB1"));
  ASSERT_TRUE(ReloadedSince(1));
  EXPECT_THAT(rig_.portBox.Items(), ElementsAre("/dev/ttyUSB1"));
  EXPECT_EQ(rig_.portBox.Text(), "/dev/ttyUSB1");
}

TEST_F(ReloadFlowTest, OnlyTheSettingsFileItselfReloads) {
  ASSERT_TRUE(rig_.WriteSettings(Settings(uno_ + mega_)));
  rig_.Start();
  const std::string directory = rig_.settingsDirectory();
  ASSERT_TRUE(std::filesystem::create_directory(directory + "sub"));
  for (const char* name : {"sub/quillbrook.ini", "other.ini", "quillbrook.ini.bak", "quillbrook"}) {
    ASSERT_TRUE(testing::WriteBytes(directory + name, "[Nano]\n")) << name;
  }
  ASSERT_TRUE(rig_.Settle(directory));
  EXPECT_EQ(rig_.TypeListLoads(), 1);

  // The same name in other letters is the settings file for the program. On Linux it is another
  // file, so the settings read anew are unchanged; on Windows it is the same file, written anew.
  ASSERT_TRUE(testing::WriteBytes(directory + "QUILLBROOK.INI", "[Nano]\n"));
  EXPECT_TRUE(ReloadedSince(1));
  if (kNativePathStyle == PathStyle::kWindows) {
    EXPECT_THAT(rig_.typeBox.Items(), ElementsAre("Nano"));
  } else {
    EXPECT_THAT(rig_.typeBox.Items(), ElementsAre("Uno", "Mega"));
  }
}

TEST_F(ReloadFlowTest, ModesEditedByHandTakeEffectAtTheNextStartOnly) {
  ASSERT_TRUE(rig_.WriteSettings("[init]\nauto=0\nconsol=0\ntype=Uno\n" + uno_));
  rig_.Start();
  ASSERT_TRUE(rig_.WriteSettingsFromAnotherProcess("[init]\nauto=1\nconsol=1\ntype=Uno\n" + uno_));
  ASSERT_TRUE(ReloadedSince(1));
  EXPECT_EQ(rig_.program().modes().autoMode(), 0);
  EXPECT_EQ(rig_.program().modes().logMode(), 0);
  EXPECT_TRUE(rig_.modeButtons.IsVisible(ModeButton::kManualFlash));
  EXPECT_FALSE(rig_.modeButtons.IsVisible(ModeButton::kAutoFlash));
  // Still manual: a rewrite is only shown.
  ASSERT_TRUE(testing::WriteBytes(rig_.HexFile("uno.hex"), ":00000001FF\n"));
  ASSERT_TRUE(rig_.RunUntil([&] { return rig_.status.Current() == FlashState::kChangesDetected; }));
  rig_.AdvanceTo(std::chrono::milliseconds(10000));
  EXPECT_EQ(rig_.status.Current(), FlashState::kChangesDetected);

  rig_.Destroy();
  rig_.Start();
  EXPECT_EQ(rig_.program().modes().autoMode(), 1);
  EXPECT_EQ(rig_.program().modes().logMode(), 1);
  EXPECT_TRUE(rig_.modeButtons.IsVisible(ModeButton::kAutoFlash));
  EXPECT_FALSE(rig_.modeButtons.IsVisible(ModeButton::kManualFlash));
}

TEST(SettingsWatchStart, AMissingSettingsDirectoryIsWaitedForAndTheFirstWriteIsFollowed) {
  testing::TempDir root;
  const std::string directory = root.path().string() + "/config/quillbrook/";
  testing::FakeMainThread main;
  testing::VirtualClock clock;
  int reloads = 0;
  SettingsReload reload(
      [&](DirectoryWatcher::ChangeHandler onChange) {
        return CreateDirectoryWatcher(main, std::move(onChange));
      },
      clock, directory + "quillbrook.ini", SettingsReload::Steps{[&] { ++reloads; }, [] {}, [] {}});
  ASSERT_TRUE(reload.StartSettingsWatch());
  EXPECT_FALSE(std::filesystem::exists(directory)) << "watching creates nothing";
  // The first write creates the directory and the file at once.
  SettingsFile settings(directory + "quillbrook.ini");
  ASSERT_TRUE(settings.WriteSettingInteger("init", "auto", 1));
  EXPECT_TRUE(main.RunUntil([&] { return reloads > 0; }, testing::kPatience));

  // Where the directory's name holds a file, there is nothing to watch.
  ASSERT_TRUE(testing::WriteBytes(root.File("file"), "x"));
  SettingsReload blocked(
      [&](DirectoryWatcher::ChangeHandler onChange) {
        return CreateDirectoryWatcher(main, std::move(onChange));
      },
      clock, root.File("file/quillbrook.ini"), SettingsReload::Steps{[] {}, [] {}, [] {}});
  EXPECT_FALSE(blocked.StartSettingsWatch());
}

// Every way editors save the file reloads it once, on real inotify; a settings file that is a
// link is followed where it leads.
TEST(SettingsReloadOnDisk, EachWayOfSavingTheFileReloadsItOnce) {
  namespace fs = std::filesystem;
  struct Case {
    const char* style;
    bool linked;  // the settings path is a link to a file in another directory
    std::function<void(const std::string& file)> save;
  };
  const auto writeAll = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
  };
  const Case cases[] = {
      {"in place", false,
       [](const std::string& file) { std::ofstream(file, std::ios::app) << "k=appended\n"; }},
      {"truncated and written", false,
       [&](const std::string& file) { writeAll(file, "[a]\nk=rewritten\n"); }},
      {"temporary file and rename (gedit, Kate, sed -i)", false,
       [&](const std::string& file) {
         writeAll(file + ".swp", "[a]\nk=renamed\n");
         fs::rename(file + ".swp", file);
       }},
      {"deleted and made anew", false,
       [&](const std::string& file) {
         fs::remove(file);
         writeAll(file, "[a]\nk=new\n");
       }},
      {"the target of a link, saved by rename", true,
       [&](const std::string& file) {
         writeAll(file + ".swp", "[a]\nk=linked\n");
         fs::rename(file + ".swp", file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    if (c.linked && kNativePathStyle == PathStyle::kWindows) {
      continue;  // a link needs a privilege on Windows that a user seldom has
    }
    testing::TempDir root;
    fs::create_directories(root.path() / "settings");
    fs::create_directories(root.path() / "elsewhere");
    const std::string settingsPath = (root.path() / "settings" / "quillbrook.ini").string();
    const std::string realFile =
        c.linked ? (root.path() / "elsewhere" / "real.ini").string() : settingsPath;
    writeAll(realFile, "[a]\nk=1\n");
    if (c.linked) {
      fs::create_symlink(realFile, settingsPath);
    }
    testing::FakeMainThread main;
    testing::VirtualClock clock;
    std::vector<std::string> seen;
    int reloads = 0;
    SettingsReload reload(
        [&](DirectoryWatcher::ChangeHandler onChange) {
          return CreateDirectoryWatcher(main,
                                        [&, onChange](int action, const std::string& fullPath) {
                                          seen.push_back(fullPath);
                                          onChange(action, fullPath);
                                        });
        },
        clock, settingsPath, SettingsReload::Steps{[&] { ++reloads; }, [] {}, [] {}});
    ASSERT_TRUE(reload.StartSettingsWatch());
    c.save(realFile);
    // A marker written after the save: once its record is in, every record of the save is.
    const std::string marker = JoinPath(fs::path(realFile).parent_path().string(), "marker");
    writeAll(marker, "m");
    ASSERT_TRUE(
        main.RunUntil([&] { return std::find(seen.begin(), seen.end(), marker) != seen.end(); },
                      testing::kPatience));
    main.RunPending();
    clock.Advance(kSettleTime);  // another program's save is taken once settled
    EXPECT_EQ(reloads, 1);
  }
}

TEST_F(ReloadFlowTest, AFileEditedIntoGarbageEmptiesTheListsAndEditedBackRestoresThem) {
  ASSERT_TRUE(rig_.WriteSettings(Settings(uno_ + mega_)));
  rig_.Start();
  const testing::ControlsSnapshot good = rig_.Snapshot();

  std::string garbage(64 * 1024, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) {
    garbage[i] = static_cast<char>((i * 131 + 7) % 251);  // NULs, lone CRs, brackets, invalid UTF-8
  }
  ASSERT_TRUE(rig_.WriteSettingsFromAnotherProcess(garbage));
  ASSERT_TRUE(ReloadedSince(1));
  EXPECT_THAT(rig_.typeBox.Items(), ::testing::Not(::testing::Contains("Mega")));
  EXPECT_THAT(rig_.typeBox.Items(), ::testing::Not(::testing::Contains("Uno")));
  EXPECT_EQ(rig_.hexPath.Text(), "");

  const int loads = rig_.TypeListLoads();
  ASSERT_TRUE(rig_.WriteSettingsFromAnotherProcess(Settings(uno_ + mega_)));
  ASSERT_TRUE(ReloadedSince(loads));
  EXPECT_EQ(rig_.Snapshot(), good);
}

#if !defined(_WIN32)
// An editor that saves in place without the lock (truncate, a pause of 10 ms, write) while the
// user switches the mode: the program's writes never start from its empty moment, its reloads never
// read it, and the HEX path stays. The timers follow the real time here, as the editor does.
TEST_F(ReloadFlowTest, AnEditorsHalfSaveIsNeverTheBaseOfAWriteOrAReload) {
  // A run whose editor was held up past the settle time proves nothing; another is made, on a
  // program of its own.
  for (int attempt = 0; attempt < 5; ++attempt) {
    ProgramRig rig{ProgramRig::Watchers::kReal};
    std::string handWritten = Settings(
        "[Uno]\nport=/dev/ttyACM0\nhex_file_path=" + rig.HexFile("uno.hex") +
        "\n[Mega]\nport=/dev/ttyUSB1\n" + "hex_file_path=" + rig.HexFile("mega.hex") + "\n");
    for (int i = 0; i < 40; ++i) {
      handWritten += "; hand-written line " + std::to_string(i) + "\n";
    }
    ASSERT_TRUE(rig.WriteSettings(handWritten));
    rig.Start();
    const std::string hexPath = rig.HexFile("mega.hex");
    ASSERT_EQ(rig.hexPath.Text(), hexPath);
    const pid_t editor = testing::StartInPlaceEditor(
        {rig.settingsPath(), 20, std::chrono::milliseconds(10), std::chrono::milliseconds(40),
         std::chrono::milliseconds(60), [&](int) { return handWritten; }});
    ASSERT_GE(editor, 0);
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds virtualStart = rig.clock.Now();
    const auto followRealTime = [&] {
      rig.AdvanceTo(virtualStart + std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start));
    };
    const auto clickMode = [&] {
      rig.program().OnModeButtonClicked(rig.modeButtons.IsVisible(ModeButton::kManualFlash)
                                            ? ModeButton::kManualFlash
                                            : ModeButton::kAutoFlash);
    };
    int status = 0;
    std::string lost;
    while (::waitpid(editor, &status, WNOHANG) == 0) {
      clickMode();
      rig.main.RunPending();
      followRealTime();
      if (rig.hexPath.Text() != hexPath || rig.program().hexWatch().hexDirectory().empty() ||
          rig.typeBox.Text() != "Mega") {
        lost = "HEX path '" + rig.hexPath.Text() + "', type '" + rig.typeBox.Text() + "'";
      }
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == testing::kEditorOverran) {
      continue;
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(lost, "");
    const int loads = rig.TypeListLoads();
    clickMode();
    ASSERT_TRUE(ReloadedSince(rig, loads));
    const std::string final = rig.SettingsBytes().value_or("");
    EXPECT_NE(final.find("; hand-written line 39\n"), std::string::npos) << final;
    EXPECT_NE(final.find("[Uno]"), std::string::npos) << final;
    EXPECT_NE(final.find("auto="), std::string::npos) << final;
    EXPECT_EQ(rig.hexPath.Text(), hexPath);
    EXPECT_EQ(rig.typeBox.Text(), "Mega");
    return;
  }
  FAIL() << "the editor was held up past the settle time in every run";
}
#endif

}  // namespace
}  // namespace quillbrook
