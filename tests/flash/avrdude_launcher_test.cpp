// avrdude_launcher_test.cpp: the avrdude launch, with and without log, on real processes.
#include "flash/avrdude_launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "flash/avrdude_command_line.h"
#include "tests/flash/launch_event_recorder.h"
#include "tests/process/fake_record.h"
#include "tests/process/file_fixtures.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::CurrentDirectory;
using testing::kPatience;
using testing::TempDir;
using testing::WaitUntil;
using testing::WriteFile;
using Words = std::vector<std::string>;
using EventRecorder = testing::LaunchEventRecorder;

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

constexpr const char* kFakeVariables[] = {"FAKE_AVRDUDE_STDOUT_BYTES", "FAKE_AVRDUDE_STDOUT",
                                          "FAKE_AVRDUDE_STDERR",       "FAKE_AVRDUDE_HANG",
                                          "FAKE_AVRDUDE_EXIT",         "FAKE_AVRDUDE_PORT"};

std::size_t CountEntries(const fs::path& directory) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

std::size_t OpenDescriptors() {
  return CountEntries("/proc/self/fd");
}
std::size_t Threads() {
  return CountEntries("/proc/self/task");
}

// The threads of this process before a launcher adds any. The thread sanitizer's runtime starts a
// helper thread along with a process's first thread, so one thread is started (and joined) first.
std::size_t ThreadsBeforeLaunching() {
  std::thread([] {}).join();
  return Threads();
}

// Every process whose parent is this one, zombies included.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::string line;
    try {
      std::ifstream stat(entry.path() / "stat");
      line.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;  // the process ended between the open and the read (ESRCH)
    }
    // "pid (comm) state ppid ...": the command may hold anything, so read after its last ')'.
    const std::size_t commEnd = line.rfind(')');
    if (commEnd == std::string::npos) {
      continue;  // the process ended while we looked
    }
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + commEnd + 1, " %c %ld", &state, &parent) == 2 &&
        parent == ::getpid()) {
      children.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return children;
}

// True while `pid` runs: a zombie has ended (avrdude runs under our runner, which reaps it, or,
// when both were killed together, the system does).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t commEnd = line.rfind(')');
  return commEnd != std::string::npos && commEnd + 2 < line.size() && line[commEnd + 2] != 'Z';
}

struct Record {
  pid_t pid;
  Words argv;
  std::vector<int> descriptors;  // open when it started
};

class AvrdudeLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv(testing::kRecordDirVariable, records_.c_str(), 1);
    ClearFakeVariables();
  }
  void TearDown() override {
    ::unsetenv(testing::kRecordDirVariable);
    ClearFakeVariables();
  }
  static void ClearFakeVariables() {
    for (const char* variable : kFakeVariables) {
      ::unsetenv(variable);
    }
  }

  // Copies a fake program into `directory` under `name`; gives its full path.
  static std::string Install(const char* fake, const std::string& directory,
                             const std::string& name) {
    const std::string path = directory + "/" + name;
    fs::copy_file(fake, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, kExecutable);
    return path;
  }

  // With the log runner, which runs avrdude inside the terminal and makes it die with us.
  std::unique_ptr<AvrdudeLauncher> MakeLauncher(const std::string& terminal = "") {
    return CreateAvrdudeLauncher(
        {own_, "relative:" + path_ + "::", terminal, QUILLBROOK_LOG_RUNNER}, events_.Events());
  }

  // The records the fakes in role `role` ("avrdude", "terminal") left, removed once read.
  std::vector<Record> TakeRecords(const std::string& role) {
    std::vector<Record> records;
    const std::string prefix = role + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(records_)) {
      const std::string name = entry.path().filename();
      if (entry.path().extension() != ".argv" || name.rfind(prefix, 0) != 0) {
        continue;
      }
      Record record{static_cast<pid_t>(std::stol(name.substr(prefix.size()))), {}, {}};
      std::ifstream arguments(entry.path(), std::ios::binary);
      for (std::string word; std::getline(arguments, word, '\0');) {
        record.argv.push_back(word);
      }
      fs::path descriptors = entry.path();
      descriptors.replace_extension(".fds");
      std::ifstream descriptorList(descriptors);
      for (int fd = 0; descriptorList >> fd;) {
        record.descriptors.push_back(fd);
      }
      records.push_back(std::move(record));
      fs::remove(entry.path());
      fs::remove(descriptors);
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

TEST(SignalNameTest, NamesTheSignalsThatEndARunAsTheSystemDoes) {
  EXPECT_EQ(SignalName(9), "Killed");
  EXPECT_EQ(SignalName(15), "Terminated");
  EXPECT_EQ(SignalName(11), "Segmentation fault");
}

TEST_F(AvrdudeLauncherTest, AvrdudeReceivesTheExpandedTemplateSplitAndNoShellSeesIt) {
  const std::string avrdude = Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  const Words flashArgs =
      AvrdudeArguments(R"(-p m328p -P %1 -U "flash:w:%2:i" -o %2 -C a\\b\\"c d" -x "q\"uote" )"
                       R"(;|&$() $(touch pwned) `touch pwned` 'single quoted' 100%%)",
                       "ttyUSB0", "my dir/fw (1);$HOME.hex", CommandLineForm::kAsBuilt);
  const CurrentDirectory inWork(root_.MakeDirectory("work"));
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(launcher->LaunchWithoutLog(flashArgs, 1), LaunchResult::kStarted);

  const std::vector<Record> records = WaitForRecords("avrdude", 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, (Words{avrdude,
                                    "-p",
                                    "m328p",
                                    "-P",
                                    "ttyUSB0",
                                    "-U",
                                    "flash:w:my dir/fw (1);$HOME.hex:i",
                                    "-o",
                                    "my dir/fw (1);$HOME.hex",
                                    "-C",
                                    R"(a\\b\c d)",
                                    "-x",
                                    R"(q"uote)",
                                    ";|&$()",
                                    "$(touch",
                                    "pwned)",
                                    "`touch",
                                    "pwned`",
                                    "'single",
                                    "quoted'",
                                    "100%"}));
  EXPECT_FALSE(fs::exists(root_.path() / "work" / "pwned"));
}

TEST_F(AvrdudeLauncherTest, HiddenRunReportsItsErrorOutputInChunksAndEndsByItself) {
  Install(QUILLBROOK_FAKE_AVRDUDE, path_, "avrdude");
  std::string errorText;
  for (int line = 0; line < 400; ++line) {
    errorText += "avrdude: writing flash, line " + std::to_string(line) + "\n";
  }
  // More standard output than a pipe holds, written first: the error output can only follow
  // if the standard output is drained.
  ::setenv("FAKE_AVRDUDE_STDOUT_BYTES", "300000", 1);
  ::setenv("FAKE_AVRDUDE_STDOUT", "standard output", 1);
  ::setenv("FAKE_AVRDUDE_STDERR", errorText.c_str(), 1);
  ::setenv("FAKE_AVRDUDE_EXIT", "3", 1);
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(launcher->LaunchWithoutLog({"-v"}, 7), LaunchResult::kStarted);

  EXPECT_EQ(events_.WaitForErrorOutput(errorText.size()), errorText);
  // avrdude ended by itself: it is reaped at once and its reader is gone, without a new launch.
  EXPECT_TRUE(WaitUntil([] { return Children().empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return Threads() == threadsBefore; }));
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
  // Its end comes once, with its exit status, after all of its output.
  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 7u);
  EXPECT_EQ(ends[0].end, (RunEnd::Exited(3)));
  EXPECT_EQ(ends[0].outputBefore, errorText.size());
}

// A counter of /proc/PID/io; nullopt when it cannot be read.
std::optional<std::uint64_t> IoCounter(pid_t pid, const std::string& name) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == name + ":") {
      return value;
    }
  }
  return std::nullopt;
}

TEST_F(AvrdudeLauncherTest, ASilentRunCountsAsWorkingOnlyWhileItMovesBytes) {
  Install(QUILLBROOK_FAKE_AVRDUDE, path_, "avrdude");
  struct Case {
    const char* port;
    bool movesBytes;
  };
  const Case cases[] = {{"writes", true}, {"blocks", false}, {"fails", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    ::setenv("FAKE_AVRDUDE_PORT", c.port, 1);
    ::setenv("FAKE_AVRDUDE_STDERR", "ready\n", 1);
    EventRecorder events;
    // Through the runner, as the program runs it: avrdude is the runner's child, and its bytes
    // must count all the same.
    const std::unique_ptr<AvrdudeLauncher> launcher = CreateAvrdudeLauncher(
        {own_, "relative:" + path_ + "::", "", QUILLBROOK_LOG_RUNNER}, events.Events());
    EXPECT_EQ(launcher->RunBytesMoved(), std::nullopt) << "no run yet";
    ASSERT_EQ(launcher->LaunchWithoutLog({"-q"}, 1), LaunchResult::kStarted);
    ASSERT_EQ(events.WaitForErrorOutput(6), "ready\n");
    const std::vector<Record> records = WaitForRecords("avrdude", 1);
    ASSERT_EQ(records.size(), 1u);
    const pid_t avrdude = records[0].pid;
    const std::optional<std::uint64_t> first = launcher->RunBytesMoved();
    ASSERT_TRUE(first.has_value());
    if (c.movesBytes) {
      EXPECT_TRUE(WaitUntil([&] { return launcher->RunBytesMoved() > first; }));
    } else {
      // Long enough for the spinner to try the read a thousand times: calls are not bytes.
      const std::uint64_t readsBefore = IoCounter(avrdude, "syscr").value_or(0);
      std::this_thread::sleep_for(200ms);
      EXPECT_EQ(launcher->RunBytesMoved(), first);
      if (std::string_view(c.port) == "fails") {
        EXPECT_GT(IoCounter(avrdude, "syscr").value_or(0), readsBefore + 1000);
      }
    }
    launcher->EndRun();
    EXPECT_EQ(launcher->RunBytesMoved(), std::nullopt) << "no run once it was ended";
  }
}

TEST_F(AvrdudeLauncherTest, NextLaunchKillsTheRunningAvrdudeFirst) {
  Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  ::setenv("FAKE_AVRDUDE_HANG", "1", 1);
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  ASSERT_EQ(launcher->LaunchWithoutLog({"first"}, 1), LaunchResult::kStarted);
  const std::vector<Record> first = WaitForRecords("avrdude", 1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(launcher->LaunchWithoutLog({"second"}, 2), LaunchResult::kStarted);

  EXPECT_TRUE(WaitUntil([&] { return !Running(first[0].pid); })) << "killed by the launch";
  const std::vector<Record> second = WaitForRecords("avrdude", 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].argv.at(1), "second");
  EXPECT_TRUE(Running(second[0].pid));
  EXPECT_EQ(Children().size(), 1u) << "the second run's runner alone";
  EXPECT_TRUE(events_.HiddenEnds().empty()) << "a run we ended has no end of its own to report";
}

TEST_F(AvrdudeLauncherTest, DestroyingTheLauncherKillsAHangingAvrdude) {
  Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  ::setenv("FAKE_AVRDUDE_HANG", "1", 1);
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
  ASSERT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kStarted);
  const std::vector<Record> records = WaitForRecords("avrdude", 1);
  ASSERT_EQ(records.size(), 1u);

  launcher.reset();

  EXPECT_TRUE(WaitUntil([&] { return !Running(records[0].pid); }));
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(Threads(), threadsBefore);
}

TEST_F(AvrdudeLauncherTest, MissingAvrdudeStartsNothingAndRaisesNoEvent) {
  Install(QUILLBROOK_FAKE_TERMINAL, own_, "fake-terminal");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher("fake-terminal");

  EXPECT_EQ(launcher->LaunchWithLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);
  EXPECT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);

  // A run still going is ended all the same.
  const std::string avrdude = Install(QUILLBROOK_FAKE_AVRDUDE, path_, "avrdude");
  ::setenv("FAKE_AVRDUDE_HANG", "1", 1);
  ASSERT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kStarted);
  const std::vector<Record> running = WaitForRecords("avrdude", 1);
  ASSERT_EQ(running.size(), 1u);
  fs::remove(avrdude);
  EXPECT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kAvrdudeNotFound);

  EXPECT_TRUE(WaitUntil([&] { return !Running(running[0].pid); }));
  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(TakeRecords("terminal").empty());
  EXPECT_TRUE(TakeRecords("avrdude").empty());
  EXPECT_TRUE(events_.HiddenEnds().empty());
  EXPECT_EQ(events_.ErrorOutput(), "");
}

TEST_F(AvrdudeLauncherTest, LogModeRunsAvrdudeThroughTheRunnerInTheTerminalAndReportsItsEnd) {
  const std::string terminal = Install(QUILLBROOK_FAKE_TERMINAL, own_, "fake-terminal");
  const std::string avrdude = Install(QUILLBROOK_FAKE_AVRDUDE, path_, "avrdude");
  ::setenv("FAKE_AVRDUDE_STDERR", "avrdude: writing flash\n", 1);
  ::setenv("FAKE_AVRDUDE_EXIT", "0", 1);
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher("fake-terminal");

  ASSERT_EQ(launcher->LaunchWithLog({"-v", "x y"}, 4), LaunchResult::kStarted);

  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].run, 4u);
  EXPECT_EQ(ends[0].end, (RunEnd::Exited(0)));
  // Its error output was shown in the terminal and came here too, before the end.
  EXPECT_EQ(ends[0].outputBefore, std::string("avrdude: writing flash\n").size());
  EXPECT_EQ(events_.ErrorOutput(), "avrdude: writing flash\n");
  const std::vector<Record> ran = TakeRecords("avrdude");
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].argv, (Words{avrdude, "-v", "x y"}));
  const std::vector<Record> terminals = TakeRecords("terminal");
  ASSERT_EQ(terminals.size(), 1u);
  ASSERT_EQ(terminals[0].argv.size(), 8u);
  EXPECT_EQ(terminals[0].argv[0], terminal);
  EXPECT_EQ(terminals[0].argv[1], "-e");
  EXPECT_EQ(terminals[0].argv[2], QUILLBROOK_LOG_RUNNER);
  EXPECT_EQ(terminals[0].argv[3], "--log-run");
  EXPECT_EQ(terminals[0].argv[5], avrdude);
  EXPECT_EQ(terminals[0].argv[6], "-v");
  EXPECT_EQ(terminals[0].argv[7], "x y");
  EXPECT_TRUE(WaitUntil([] { return Children().empty(); })) << "the terminal is reaped";
}

TEST_F(AvrdudeLauncherTest, NothingStartsWithoutATerminalOrWithArgumentsNoProgramCanReceive) {
  Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher("no-such-terminal");

  EXPECT_EQ(launcher->LaunchWithLog({"-v"}, 1), LaunchResult::kTerminalNotFound);
  // The preferred terminal is missing; the defaults come next.
  Install(QUILLBROOK_FAKE_TERMINAL, path_, "xterm");
  const Words withNul{"-U", "flash:w:a\0b.hex:i"s};
  EXPECT_EQ(launcher->LaunchWithLog(withNul, 1), LaunchResult::kInvalidArguments);
  EXPECT_EQ(launcher->LaunchWithoutLog(withNul, 1), LaunchResult::kInvalidArguments);

  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(TakeRecords("terminal").empty());
  EXPECT_TRUE(TakeRecords("avrdude").empty());
  EXPECT_TRUE(events_.HiddenEnds().empty());

  ASSERT_EQ(launcher->LaunchWithLog({"-v"}, 2), LaunchResult::kStarted);
  EXPECT_EQ(events_.WaitForHiddenEnds(1).size(), 1u);
  EXPECT_EQ(TakeRecords("terminal").size(), 1u);
}

TEST_F(AvrdudeLauncherTest, StartedProgramsInheritNoDescriptorButTheStandardStreams) {
  Install(QUILLBROOK_FAKE_TERMINAL, own_, "fake-terminal");
  Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  // A descriptor that some other part of the program might have left inheritable.
  const int careless = ::open("/dev/null", O_RDONLY);
  ASSERT_GT(careless, 2);
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher("fake-terminal");

  ASSERT_EQ(launcher->LaunchWithLog({"-v"}, 1), LaunchResult::kStarted);
  ASSERT_EQ(events_.WaitForHiddenEnds(1).size(), 1u);
  const std::vector<Record> terminal = TakeRecords("terminal");
  const std::vector<Record> withLog = TakeRecords("avrdude");
  ASSERT_EQ(launcher->LaunchWithoutLog({"-v"}, 2), LaunchResult::kStarted);
  const std::vector<Record> withoutLog = WaitForRecords("avrdude", 1);
  ::close(careless);

  ASSERT_EQ(terminal.size(), 1u);
  ASSERT_EQ(withLog.size(), 1u);
  ASSERT_EQ(withoutLog.size(), 1u);
  // With log, the terminal has our standard streams, avrdude the terminal's and the runner's
  // pipe for its error output.
  for (const int fd : terminal[0].descriptors) {
    EXPECT_LE(fd, 2) << terminal[0].argv.at(0);
  }
  for (const int fd : withLog[0].descriptors) {
    EXPECT_LE(fd, 2) << withLog[0].argv.at(0);
  }
  // Without log, all three are its pipes.
  EXPECT_EQ(withoutLog[0].descriptors, (std::vector<int>{0, 1, 2}));
}

TEST_F(AvrdudeLauncherTest, FileWithoutAnExecutableFormatIsNeverHandedToAShell) {
  const CurrentDirectory inWork(root_.MakeDirectory("work"));
  WriteFile(own_ + "/avrdude", "touch ran-in-a-shell\n", kExecutable);
  const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();

  // The runner that would become avrdude starts; its exec fails, and the run ends saying why.
  ASSERT_EQ(launcher->LaunchWithoutLog({"-v"}, 1), LaunchResult::kStarted);
  const auto ends = events_.WaitForHiddenEnds(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].end, RunEnd::Exited(127));
  EXPECT_NE(events_.ErrorOutput().find("could not be started: Exec format error"),
            std::string::npos)
      << events_.ErrorOutput();

  EXPECT_TRUE(WaitUntil([] { return Children().empty(); }));
  EXPECT_FALSE(fs::exists(root_.path() / "work" / "ran-in-a-shell"));
}

TEST_F(AvrdudeLauncherTest, ManyRunsLeaveNoZombieDescriptorOrThread) {
  Install(QUILLBROOK_FAKE_AVRDUDE, own_, "avrdude");
  ::setenv("FAKE_AVRDUDE_STDERR", "avrdude done\n", 1);
  const std::size_t descriptorsBefore = OpenDescriptors();
  const std::size_t threadsBefore = ThreadsBeforeLaunching();
  {
    const std::unique_ptr<AvrdudeLauncher> launcher = MakeLauncher();
    std::size_t descriptorsWithOneRun = 0;
    for (int run = 0; run < 50; ++run) {
      // Every other avrdude hangs and is killed by the next launch; the others end by themselves,
      // the last one among them.
      ::setenv("FAKE_AVRDUDE_HANG", run % 2 == 0 ? "1" : "0", 1);
      ASSERT_EQ(launcher->LaunchWithoutLog({"run", std::to_string(run)}, 1),
                LaunchResult::kStarted);
      ASSERT_EQ(WaitForRecords("avrdude", 1).size(), 1u) << "run " << run;
      if (run == 0) {
        descriptorsWithOneRun = OpenDescriptors();
      }
    }
    EXPECT_EQ(OpenDescriptors(), descriptorsWithOneRun);
    EXPECT_TRUE(WaitUntil([] { return Children().empty(); }));
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(WaitUntil([&] { return Threads() == threadsBefore; }));
  }
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  EXPECT_EQ(Threads(), threadsBefore);
}

// Sets or unsets one environment variable for the length of a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* previous = ::getenv(name)) {
      previous_ = previous;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(ReadLaunchEnvironment, TakesPathAndTerminalFromTheEnvironment) {
  {
    const ScopedVariable path("PATH", "/opt/a:/opt/b");
    const ScopedVariable terminal("TERMINAL", "kitty");
    const LaunchEnvironment environment =
        ReadLaunchEnvironment("/opt/quillbrook", "/opt/quillbrook/quillbrook");
    EXPECT_EQ(environment.programDirectory, "/opt/quillbrook");
    EXPECT_EQ(environment.logRunner, "/opt/quillbrook/quillbrook");
    EXPECT_EQ(environment.path, "/opt/a:/opt/b");
    EXPECT_EQ(environment.terminal, "kitty");
  }
  {
    // Without PATH the system's default search path applies, as for any started program.
    const ScopedVariable path("PATH", nullptr);
    const ScopedVariable terminal("TERMINAL", nullptr);
    const LaunchEnvironment environment = ReadLaunchEnvironment("", "");
    EXPECT_NE(environment.path.find("/bin"), std::string::npos) << environment.path;
    EXPECT_EQ(environment.terminal, "");
  }
}

}  // namespace
}  // namespace quillbrook
