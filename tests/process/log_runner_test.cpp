// log_runner_test.cpp: the log runner as a terminal runs it, on real processes: what the
// terminal's signals do to avrdude, to the runner and to what the waiting program hears. The test
// plays the program on the runner's socket and the terminal's keyboard on its standard input.
#include "process/log_runner_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "process/log_run_protocol_linux.h"
#include "process/pipe_linux.h"
#include "process/process_spawn_linux.h"
#include "tests/process/record_file.h"
#include "tests/process/wait_until.h"
#include "tests/support/temp_dir.h"

namespace quillbrook {
namespace {

namespace fs = std::filesystem;
using testing::kPatience;
using testing::WaitUntil;

// A runner started as a terminal starts it, on an avrdude that prints a line and hangs. The test
// holds the listening socket, the connection and the keyboard's writing end.
class TerminalRun {
 public:
  TerminalRun() {
    ::setenv(testing::kRecordDirVariable, dir_.path().c_str(), 1);
    ::setenv("FAKE_AVRDUDE_HANG", "1", 1);
    ::setenv("FAKE_AVRDUDE_STDERR", "avrdude: writing flash\n", 1);
  }
  ~TerminalRun() {
    for (const char* name :
         {testing::kRecordDirVariable, "FAKE_AVRDUDE_HANG", "FAKE_AVRDUDE_STDERR"}) {
      ::unsetenv(name);
    }
    if (runner_ > 0) {
      ::kill(runner_, SIGKILL);
      ReapChild(runner_);
    }
    if (avrdude_ > 0 && !Gone(avrdude_)) {
      ::kill(avrdude_, SIGKILL);
    }
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Starts the runner and waits until avrdude's first output has come through it.
  void Start() {
    const std::string socketPath = (dir_.path() / "run.sock").string();
    const UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              0);
    ASSERT_EQ(::listen(listener.get(), 1), 0);

    std::optional<Pipe> keyboard = OpenPipe();
    ASSERT_TRUE(keyboard);
    keyboard_ = std::move(keyboard->writeEnd);
    // What the runner shows goes nowhere: the terminal's screen is no part of the test.
    const UniqueFd screen(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    SpawnOptions options;
    options.standardInput = keyboard->readEnd.get();
    options.standardError = screen.get();
    const SpawnResult spawned = SpawnProgram(
        {QUILLBROOK_LOG_RUNNER, std::string(kLogRunSwitch), socketPath, QUILLBROOK_FAKE_AVRDUDE},
        options);
    ASSERT_EQ(spawned.error, 0);
    runner_ = spawned.pid;

    pollfd calling{listener.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&calling, 1, kPatienceMs), 1);
    connection_.Reset(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(connection_.valid());
    std::vector<LogFrame> frames;
    ASSERT_TRUE(ReadFrames(frames, LogFrameType::kOutput));
    ASSERT_EQ(frames.front().type, LogFrameType::kRunnerPid);
    EXPECT_EQ(frames.front().payload, std::to_string(runner_));
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("avrdude-", 0) == 0 && entry.path().extension() == ".argv") {
        avrdude_ = std::stoi(name.substr(std::string("avrdude-").size()));
      }
    }
    ASSERT_GT(avrdude_, 0);
  }

  // Reads frames into `frames` until one of type `until` has come or, when none is given, until
  // the runner closes the connection. False when neither happens in time or the stream breaks.
  bool ReadFrames(std::vector<LogFrame>& frames, std::optional<LogFrameType> until = {}) {
    std::array<char, 4096> buffer;
    while (true) {
      pollfd readable{connection_.get(), POLLIN, 0};
      if (::poll(&readable, 1, kPatienceMs) != 1) {
        return false;
      }
      const ssize_t count = ::read(connection_.get(), buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        return !until;
      }
      reader_.Append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      while (std::optional<LogFrame> frame = reader_.Next()) {
        frames.push_back(*frame);
        if (until && frame->type == *until) {
          return true;
        }
      }
      if (reader_.broken()) {
        return false;
      }
    }
  }

  // Whether the runner sits in a read of its standard input, which is where it waits for Enter.
  bool WaitsForEnter() const {
    std::ifstream syscall("/proc/" + std::to_string(runner_) + "/syscall");
    std::string number;
    std::string firstArgument;
    syscall >> number >> firstArgument;
    return number == "0" && firstArgument == "0x0";
  }

  bool PressEnter() { return ::write(keyboard_.get(), "\n", 1) == 1; }

  // The runner's exit status once it has ended; nullopt when it does not end in time or is killed.
  std::optional<int> Exit() {
    const UniqueFd ended(OpenPidFd(runner_));
    pollfd exited{ended.get(), POLLIN, 0};
    if (!ended.valid() || ::poll(&exited, 1, kPatienceMs) != 1) {
      return std::nullopt;
    }
    int status = 0;
    if (!ReapChild(runner_, &status)) {
      return std::nullopt;
    }
    runner_ = -1;
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
  }

  static bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

  pid_t runner() const { return runner_; }
  pid_t avrdude() const { return avrdude_; }

 private:
  static constexpr int kPatienceMs = static_cast<int>(kPatience.count() * 1000);

  testing::TempDir dir_;
  pid_t runner_ = -1;
  pid_t avrdude_ = -1;
  UniqueFd connection_;
  UniqueFd keyboard_;
  LogFrameReader reader_;
};

// The terminal's window closed (a hang-up) ends avrdude and the runner at once: there is nothing
// left to keep a log open in, and the program hears of no end, only of the runner gone. Ctrl-C and
// a termination reach avrdude; its end by them is reported, and the log stays until Enter.
TEST(LogRunnerTest, AHangUpEndsAvrdudeAndTheRunnerAtOnceOtherSignalsGoToAvrdude) {
  struct Case {
    int signal;
    std::optional<std::string> reportedEnd;  // the end frame's payload; nullopt: none
    bool waitsForEnter;
  };
  const Case cases[] = {
      {SIGHUP, std::nullopt, false},
      {SIGINT, "0 " + std::to_string(SIGINT), true},
      {SIGTERM, "0 " + std::to_string(SIGTERM), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::strsignal(c.signal));
    TerminalRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start());

    ASSERT_EQ(::kill(run.runner(), c.signal), 0);
    std::vector<LogFrame> frames;
    ASSERT_TRUE(run.ReadFrames(frames)) << "the runner closes its connection";
    std::optional<std::string> end;
    for (const LogFrame& frame : frames) {
      if (frame.type == LogFrameType::kEnd) {
        end = frame.payload;
      }
    }
    EXPECT_EQ(end, c.reportedEnd);
    EXPECT_TRUE(WaitUntil([&] { return TerminalRun::Gone(run.avrdude()); })) << "avrdude ended";
    if (c.waitsForEnter) {
      ASSERT_TRUE(WaitUntil([&] { return run.WaitsForEnter(); }));
      ASSERT_TRUE(run.PressEnter());
    }
    // Without Enter, unless it waits for one: the keyboard stays open and silent.
    EXPECT_EQ(run.Exit(), 128 + c.signal);
  }
}

}  // namespace
}  // namespace quillbrook
