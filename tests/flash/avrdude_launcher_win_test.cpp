// avrdude_launcher_win_test.cpp: the avrdude launch on Windows, with and without log, on real
// processes.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/path_text.h"
#include "base/unique_handle_win.h"
#include "base/wide_text_win.h"
#include "flash/avrdude_command_line.h"
#include "flash/avrdude_launcher.h"
#include "tests/flash/launch_event_recorder.h"
#include "tests/process/file_fixtures.h"
#include "tests/process/record_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_win.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::CurrentDirectory;
using testing::kPatience;
using testing::TempDir;
using testing::WaitUntil;
using Words = std::vector<std::string>;
using EventRecorder = testing::LaunchEventRecorder;

constexpr const char* kFakeVariables[] = {"FAKE_AVRDUDE_STDOUT_BYTES", "FAKE_AVRDUDE_STDERR",
                                          "FAKE_AVRDUDE_CHATTER",      "FAKE_AVRDUDE_CHILD",
                                          "FAKE_AVRDUDE_HANG",         "FAKE_AVRDUDE_EXIT"};

constexpr DWORD kPatienceMs =
    static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count());

// Sets or unsets a variable of this process's environment, which the programs it starts inherit.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(WideFromUtf8(name).c_str(),
                            value ? WideFromUtf8(*value).c_str() : nullptr);
}

std::optional<std::string> Variable(const std::string& name) {
  const std::wstring wideName = WideFromUtf8(name);
  const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
  return Utf8FromWide(value);
}

// Sets or unsets one environment variable for the length of a scope.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, std::optional<std::string> value)
      : name_(std::move(name)), previous_(Variable(name_)) {
    SetVariable(name_, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetVariable(name_, previous_); }

 private:
  const std::string name_;
  const std::optional<std::string> previous_;
};

// The threads of this process.
std::size_t Threads() {
  const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  std::size_t count = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
  }
  return count;
}

// The threads before a launcher adds any. GoogleTest on Windows watches every thread that uses its
// thread-local storage (a SCOPED_TRACE, a failing assertion) with a thread of its own, started on
// the first use: this thread's watcher is started here, and so is the C runtime's thread machinery.
std::size_t ThreadsBeforeLaunching() {
  { SCOPED_TRACE("starts GoogleTest's watcher of this thread"); }
  std::thread([] {}).join();
  return Threads();
}

// How many handles the libraries under us may open on their own at any time and keep (Wine's
// kernelbase, for one, keeps the directory of named objects open from its first use on, and the
// threads runtime makes events and a mutex when it first needs them), so that a count of handles
// can only tell a leak that grows with the runs.
constexpr std::size_t kLazyHandles = 4;

// The handles open in this process, found by trying every value a handle can have up to a bound
// far above what the tests open: GetProcessHandleCount gives 0 under Wine.
std::size_t OpenHandles() {
  std::size_t count = 0;
  DWORD flags = 0;
  for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
    count += ::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
}

enum class Log { kWithout, kWith };

// Launches avrdude with or without log; a start that Wine failed by itself is made once more, and
// one that fails twice still fails the test.
LaunchResult Launch(AvrdudeLauncher& launcher, Log log, const Words& arguments, RunId run) {
  const auto launch = [&] {
    return log == Log::kWith ? launcher.LaunchWithLog(arguments, run)
                             : launcher.LaunchWithoutLog(arguments, run);
  };
  const LaunchResult result = launch();
  if (result == LaunchResult::kStartFailed && testing::WineFailedTheStart(::GetLastError())) {
    return launch();
  }
  return result;
}

struct Record {
  DWORD pid = 0;
  Words argv;
  // Opened as soon as the record is read, while the fake still runs (the ones a test kills hang):
  // its id cannot pass to another process while we hold it.
  std::shared_ptr<UniqueHandle> process;
};

// True once the process has ended; one that could not be opened had ended already.
bool Ended(const Record& record, DWORD timeoutMs = 0) {
  return !record.process->valid() ||
         ::WaitForSingleObject(record.process->get(), timeoutMs) == WAIT_OBJECT_0;
}
bool EndsInTime(const Record& record) {
  return Ended(record, kPatienceMs);
}

class AvrdudeLauncherWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVariable(testing::kRecordDirVariable, records_);
    ClearFakeVariables();
  }
  void TearDown() override {
    SetVariable(testing::kRecordDirVariable, std::nullopt);
    ClearFakeVariables();
  }
  static void ClearFakeVariables() {
    for (const char* variable : kFakeVariables) {
      SetVariable(variable, std::nullopt);
    }
  }

  // Copies the fake avrdude into `directory` under `name`; gives its full path.
  static std::string Install(const std::string& directory,
                             const std::string& name = "avrdude.exe") {
    const std::string path = JoinPath(directory, name);
    fs::copy_file(fs::u8path(QUILLBROOK_FAKE_AVRDUDE), fs::u8path(path),
                  fs::copy_options::overwrite_existing);
    return path;
  }

  // Relative and empty PATH entries around the one that counts, which must be skipped.
  std::unique_ptr<AvrdudeLauncher> MakeLauncher() {
    return CreateAvrdudeLauncher({own_, "relative;" + path_ + ";;", "", ""}, events_.Events());
  }

  // The records the fakes in role `role` ("avrdude", "child") left, removed once read.
  std::vector<Record> TakeRecords(const std::string& role) {
    std::vector<Record> records;
    const std::string prefix = role + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(records_))) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".argv" || name.rfind(prefix, 0) != 0) {
        continue;
      }
      std::ifstream arguments(entry.path(), std::ios::binary);
      if (!arguments.is_open()) {
        // The fake's rename holds the file open for deletion for a moment after it, and an
        // open that does not share deletion fails meanwhile: taken at a later look.
        continue;
      }
      Record record;
      record.pid = static_cast<DWORD>(std::stoul(name.substr(prefix.size())));
      record.process = std::make_shared<UniqueHandle>(
          ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, record.pid));
      for (std::string word; std::getline(arguments, word, '\0');) {
        record.argv.push_back(word);
      }
      arguments.close();
      records.push_back(std::move(record));
      fs::remove(entry.path());
    }
    return records;
  }

  // Waits until `count` fakes in role `role` have recorded themselves, and takes their records.
  std::vector<Record> WaitForRecords(const std::string& role, std::size_t count) {
    std::vector<Record> records;
    WaitUntil([&] {
      std::vector<Record> more = TakeRecords(role);
      records.insert(records.end(), more.begin(), more.end());
      return records.size() >= count;
    });
    return records;
  }

  TempDir root_;
  const std::string own_ = root_.MakeDirectory("own");
  const std::string path_ = root_.MakeDirectory("path");
  const std::string records_ = root_.MakeDirectory("records");
  EventRecorder events_;
};

TEST(SignalNameWinTest, GivesTheNumberSinceWindowsEndsProcessesWithExitCodesOnly) {
  for (const int signal : {9, 15, 11, 2}) {
    EXPECT_EQ(SignalName(signal), std::to_string(signal));
  }
}

TEST(ReadLaunchEnvironmentWinTest, TakesPathFromTheEnvironmentAsUtf8) {
  {
    const std::string path =
        "C:\\Werkzeuge\\Gr\xc3\xbc\xc3\x9f"
        "e;D:\\avr tools";
    const ScopedVariable variable("PATH", path);
    const LaunchEnvironment environment = ReadLaunchEnvironment("C:\\quillbrook", "");
    EXPECT_EQ(environment.programDirectory, "C:\\quillbrook");
    EXPECT_EQ(environment.path, path);
    EXPECT_EQ(environment.terminal, "");
  }
  {
    // Windows has no default search path to fall back on.
    const ScopedVariable variable("PATH", std::nullopt);
    EXPECT_EQ(ReadLaunchEnvironment("", "").path, "");
  }
}

TEST_F(AvrdudeLauncherWinTest, AvrdudeReceivesEveryWordExactlyAndNoShellSeesIt) {
  const std::string avrdude = Install(own_);
  Words words = AvrdudeArguments(
      R"(-p m328p -P %1 -U "flash:w:%2:i" -C a\\b\\"c d" -x "q\"uote" & echo pwned > pwned )"
      R"(| %PATH% ^& 100%%)",
      "COM3", R"(C:\my fw\fw (1) "2".hex)", CommandLineForm::kAsBuilt);
  // What templates can hardly give but the quoting must carry all the same.
  const Words hard{"",
                   R"(C:\Program Files\)",
                   R"(\\server\share\)",
                   R"(a\\"b)",
                   "\"",
                   "tab\there",
                   "line\nbreak",
                   "Gr\xc3\xbc\xc3\x9f"
                   "e \xe3\x83\x95\xe3\x82\xa1\xe3\x83\xbc\xe3\x83\xa0.hex"};
  words.insert(words.end(), hard.begin(), hard.end());
  const CurrentDirectory inWork(fs::u8path(root_.MakeDirectory("work")));
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(Launch(*launcher, Log::kWithout, words, 1), LaunchResult::kStarted);

  const std::vector<Record> records = WaitForRecords("avrdude", 1);
  ASSERT_EQ(records.size(), 1u);
  Words expected{avrdude,
                 "-p",
                 "m328p",
                 "-P",
                 "COM3",
                 "-U",
                 R"(flash:w:C:\my fw\fw (1) "2".hex:i)",
                 "-C",
                 R"(a\\b\c d)",
                 "-x",
                 R"(q"uote)",
                 "&",
                 "echo",
                 "pwned",
                 ">",
                 "pwned",
                 "|",
                 "%PATH%",
                 "^&",
                 "100%"};
  expected.insert(expected.end(), hard.begin(), hard.end());
  EXPECT_EQ(records[0].argv, expected);
  EXPECT_EQ(events_.WaitForHiddenEnds(1).size(), 1u);
  EXPECT_FALSE(fs::exists(root_.path() / "work" / "pwned"));
}

TEST_F(AvrdudeLauncherWinTest, HiddenRunReportsItsErrorOutputInChunksAndEndsByItself) {
  Install(path_);
  std::string errorText;
  for (int line = 0; line < 400; ++line) {
    errorText += "avrdude: writing flash, line " + std::to_string(line) + "\n";
  }
  // More standard output than a pipe holds, written first: the error output can only follow
  // if the standard output is drained.
  SetVariable("FAKE_AVRDUDE_STDOUT_BYTES", "300000");
  SetVariable("FAKE_AVRDUDE_STDERR", errorText);
  SetVariable("FAKE_AVRDUDE_EXIT", "3");
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 7), LaunchResult::kStarted);

  EXPECT_EQ(events_.WaitForErrorOutput(errorText.size()), errorText);
  // Its end comes once, with its exit code, after all of its output.
  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 7u);
  EXPECT_EQ(ends[0].end, RunEnd::Exited(3));
  EXPECT_EQ(ends[0].outputBefore, errorText.size());
  EXPECT_EQ(events_.ErrorOutput(), errorText);
  const std::vector<std::size_t> sizes = events_.ChunkSizes();
  EXPECT_GE(sizes.size(), errorText.size() / 1024 + 1);
  for (const std::size_t size : sizes) {
    EXPECT_GE(size, 1u);
    EXPECT_LE(size, 1024u);
  }
  for (const RunId run : events_.ChunkRuns()) {
    EXPECT_EQ(run, 7u);
  }
  // avrdude ended by itself: its thread is gone, without a new launch. The C runtime may have
  // ended a thread of its own meanwhile, never started one.
  EXPECT_TRUE(WaitUntil([&] { return Threads() <= threadsBefore; }));
}

// The job at work: a program that avrdude started would hold the port, and here its error output,
// past avrdude's end.
TEST_F(AvrdudeLauncherWinTest, WhateverAvrdudeLeftRunningEndsWithItsRun) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_CHILD", "1");
  SetVariable("FAKE_AVRDUDE_STDERR", "avrdude done\n");
  SetVariable("FAKE_AVRDUDE_EXIT", "2");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 3), LaunchResult::kStarted);

  const std::vector<Record> children = WaitForRecords("child", 1);
  ASSERT_EQ(children.size(), 1u);
  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 3u);
  EXPECT_EQ(ends[0].end, RunEnd::Exited(2));
  EXPECT_EQ(ends[0].outputBefore, std::string("avrdude done\n").size());
  EXPECT_TRUE(EndsInTime(children[0])) << "the child was left running";
}

TEST_F(AvrdudeLauncherWinTest, NextLaunchKillsTheRunningAvrdudeAndWhatItStartedFirst) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_HANG", "1");
  SetVariable("FAKE_AVRDUDE_CHILD", "1");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"first"}, 1), LaunchResult::kStarted);
  const std::vector<Record> first = WaitForRecords("avrdude", 1);
  const std::vector<Record> firstChild = WaitForRecords("child", 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(firstChild.size(), 1u);
  SetVariable("FAKE_AVRDUDE_CHILD", std::nullopt);
  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"second"}, 2), LaunchResult::kStarted);

  // The launch returns once the first run is gone: nothing of it runs any more.
  EXPECT_TRUE(Ended(first[0])) << "killed by the launch";
  EXPECT_TRUE(EndsInTime(firstChild[0])) << "killed with its job";
  const std::vector<Record> second = WaitForRecords("avrdude", 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].argv.at(1), "second");
  EXPECT_FALSE(Ended(second[0]));
  EXPECT_TRUE(events_.HiddenEnds().empty()) << "a run we ended has no end of its own to report";
}

TEST_F(AvrdudeLauncherWinTest, AHiddenRunTellsTheBytesItMovedAndALogRunNone) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_STDOUT_BYTES", "100000");
  SetVariable("FAKE_AVRDUDE_HANG", "1");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
  EXPECT_EQ(launcher->RunBytesMoved(), std::nullopt) << "no run yet";

  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-q"}, 1), LaunchResult::kStarted);
  ASSERT_EQ(WaitForRecords("avrdude", 1).size(), 1u);
  EXPECT_TRUE(launcher->RunBytesMoved().has_value());
  // Its standard output, written to a pipe, counts. Wine (8.0) answers GetProcessIoCounters with
  // zeros, so there the counts cannot be seen to move.
  if (!testing::RunningUnderWine()) {
    EXPECT_TRUE(WaitUntil([&] { return launcher->RunBytesMoved().value_or(0) >= 100000; }))
        << launcher->RunBytesMoved().value_or(0);
  }

  // The user watches a run with log: nobody asks it.
  ASSERT_EQ(Launch(*launcher, Log::kWith, {"-q"}, 2), LaunchResult::kStarted);
  ASSERT_EQ(WaitForRecords("avrdude", 1).size(), 1u);
  EXPECT_EQ(launcher->RunBytesMoved(), std::nullopt);
  launcher->EndRun();
  EXPECT_EQ(launcher->RunBytesMoved(), std::nullopt) << "no run once it was ended";
}

TEST_F(AvrdudeLauncherWinTest, DestroyingTheLauncherKillsAHangingAvrdude) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_HANG", "1");
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  for (const Log log : {Log::kWithout, Log::kWith}) {
    SCOPED_TRACE(log == Log::kWith ? "with log" : "without log");
    std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
    ASSERT_EQ(Launch(*launcher, log, {"-v"}, 1), LaunchResult::kStarted);
    const std::vector<Record> records = WaitForRecords("avrdude", 1);
    ASSERT_EQ(records.size(), 1u);

    launcher.reset();

    EXPECT_TRUE(Ended(records[0]));
    EXPECT_LE(Threads(), threadsBefore);
  }
  EXPECT_TRUE(events_.HiddenEnds().empty());
}

TEST_F(AvrdudeLauncherWinTest, NoEventOfARunFollowsItsEnd) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_CHATTER", "1");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 1), LaunchResult::kStarted);
  // Well into its chatter, a chunk may be on its way at any moment.
  ASSERT_GE(events_.WaitForErrorOutput(64 * 1024).size(), 64u * 1024);

  launcher->EndRun();
  const std::size_t chunksOfTheFirst = events_.ChunkRuns().size();

  // A second run that ends by itself: by its end, any late event of the first would have come.
  SetVariable("FAKE_AVRDUDE_CHATTER", std::nullopt);
  SetVariable("FAKE_AVRDUDE_STDERR", "second\n");
  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 2), LaunchResult::kStarted);
  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 2u);
  const std::vector<RunId> runs = events_.ChunkRuns();
  ASSERT_GT(runs.size(), chunksOfTheFirst);
  for (std::size_t i = chunksOfTheFirst; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i], 2u) << "chunk " << i;
  }
}

TEST_F(AvrdudeLauncherWinTest, MissingAvrdudeStartsNothingAndRaisesNoEvent) {
  // Only a program file counts: a batch file of that name would be run by cmd.exe.
  testing::WriteBytes(JoinPath(own_, "avrdude.bat"), "echo x > ran-in-a-shell\r\n");
  testing::WriteBytes(JoinPath(own_, "avrdude"), "no extension\r\n");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  EXPECT_EQ(launcher->LaunchWithLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);
  EXPECT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);

  // A run still going is ended all the same.
  const std::string avrdude = Install(path_);
  SetVariable("FAKE_AVRDUDE_HANG", "1");
  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 1), LaunchResult::kStarted);
  const std::vector<Record> running = WaitForRecords("avrdude", 1);
  ASSERT_EQ(running.size(), 1u);
  // Its program file cannot be removed while it runs, but renamed.
  fs::rename(fs::u8path(avrdude), fs::u8path(JoinPath(path_, "avrdude.old")));
  EXPECT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);

  EXPECT_TRUE(Ended(running[0]));
  EXPECT_TRUE(TakeRecords("avrdude").empty());
  EXPECT_TRUE(events_.HiddenEnds().empty());
  EXPECT_EQ(events_.ErrorOutput(), "");
}

TEST_F(AvrdudeLauncherWinTest, ArgumentsNoProgramCanReceiveStartNothing) {
  Install(own_);
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
  const Words withNul{"-U", "flash:w:a\0b.hex:i"s};

  EXPECT_EQ(launcher->LaunchWithLog(withNul, 1), LaunchResult::kInvalidArguments);
  EXPECT_EQ(launcher->LaunchWithoutLog(withNul, 1), LaunchResult::kInvalidArguments);

  // Nothing started in between: the next run is the first to record itself.
  ASSERT_EQ(Launch(*launcher, Log::kWithout, {"-v"}, 2), LaunchResult::kStarted);
  EXPECT_EQ(events_.WaitForHiddenEnds(1).size(), 1u);
  const std::vector<Record> records = TakeRecords("avrdude");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv.at(1), "-v");
}

TEST_F(AvrdudeLauncherWinTest, FileThatIsNoProgramIsNeverHandedToAShell) {
  const CurrentDirectory inWork(fs::u8path(root_.MakeDirectory("work")));
  testing::WriteBytes(JoinPath(own_, "avrdude.exe"), "echo x > ran-in-a-shell\r\n");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  for (const Log log : {Log::kWithout, Log::kWith}) {
    EXPECT_EQ(Launch(*launcher, log, {"-v"}, 1), LaunchResult::kStartFailed);
  }
  EXPECT_TRUE(events_.HiddenEnds().empty());
  EXPECT_FALSE(fs::exists(root_.path() / "work" / "ran-in-a-shell"));
}

TEST_F(AvrdudeLauncherWinTest, LogModeRunsAvrdudeInAConsoleOfItsOwnAndReportsItsEnd) {
  const std::string avrdude = Install(path_);
  // Beyond a byte: Windows passes the whole exit code on.
  SetVariable("FAKE_AVRDUDE_EXIT", "300");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(Launch(*launcher, Log::kWith, {"-v", "x y", ""}, 4), LaunchResult::kStarted);

  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 4u);
  EXPECT_EQ(ends[0].end, RunEnd::Exited(300));
  const std::vector<Record> ran = TakeRecords("avrdude");
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].argv, (Words{avrdude, "-v", "x y", ""}));
}

// A pipe end that some other part of the program left inheritable: while any process holds it,
// the pipe does not break.
TEST_F(AvrdudeLauncherWinTest, AvrdudeInheritsNoHandleButItsStandardStreams) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_HANG", "1");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
  for (const Log log : {Log::kWithout, Log::kWith}) {
    SCOPED_TRACE(log == Log::kWith ? "with log" : "without log");
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    UniqueHandle careless(writeEnd);
    const UniqueHandle reader(readEnd);

    ASSERT_EQ(Launch(*launcher, log, {"-v"}, 1), LaunchResult::kStarted);
    const std::vector<Record> running = WaitForRecords("avrdude", 1);
    ASSERT_EQ(running.size(), 1u);
    careless.Reset();

    EXPECT_FALSE(::PeekNamedPipe(reader.get(), nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_FALSE(Ended(running[0])) << "the hanging avrdude still runs";
    launcher->EndRun();
  }
}

TEST_F(AvrdudeLauncherWinTest, ManyRunsLeaveNoHandleOrThread) {
  Install(own_);
  SetVariable("FAKE_AVRDUDE_STDERR", "avrdude done\n");
  // The system keeps a few handles that it opens on the first start of a process; they are no
  // run's.
  {
    const std::unique_ptr<AvrdudeLauncher> first = MakeLauncher();
    ASSERT_EQ(Launch(*first, Log::kWithout, {"-v"}, 100), LaunchResult::kStarted);
    ASSERT_EQ(events_.WaitForHiddenEnds(1).size(), 1u);
    ASSERT_EQ(TakeRecords("avrdude").size(), 1u);
  }
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  const std::size_t handlesBefore = OpenHandles();
  {
    const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
    std::size_t handlesWithOneRun = 0;
    for (RunId run = 0; run < 50; ++run) {
      // Every other avrdude hangs and is killed by the next launch; the others end by themselves,
      // the last one among them.
      const bool hangs = run % 2 == 0;
      SetVariable("FAKE_AVRDUDE_HANG", hangs ? "1" : "0");
      ASSERT_EQ(Launch(*launcher, Log::kWithout, {"run", std::to_string(run)}, run),
                LaunchResult::kStarted)
          << "run " << run;
      ASSERT_EQ(WaitForRecords("avrdude", 1).size(), 1u) << "run " << run;
      if (!hangs) {
        ASSERT_TRUE(WaitUntil([&] {
          const auto ends = events_.HiddenEnds();
          return !ends.empty() && ends.back().run == run;
        })) << "run "
            << run;
      }
      if (run == 1) {
        handlesWithOneRun = OpenHandles();
      }
    }
    // As after the second run: one run recorded, ended by itself. Leaking one handle a run would
    // show as 48.
    EXPECT_LE(OpenHandles(), handlesWithOneRun + kLazyHandles);
    EXPECT_TRUE(WaitUntil([&] { return Threads() <= threadsBefore; }));
  }
  EXPECT_LE(OpenHandles(), handlesBefore + kLazyHandles);
  EXPECT_LE(Threads(), threadsBefore);
}

}  // namespace
}  // namespace quillbrook
