// log_run_linux.cpp: one run of a program with its log in a terminal, followed from our side.
#include "process/log_run_linux.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>

#include "process/log_run_protocol_linux.h"
#include "process/process_spawn_linux.h"

namespace quillbrook {

namespace {

// A directory only we can enter, for the socket: nobody else can connect in our runner's place.
std::string MakePrivateDirectory() {
  // An unset or empty XDG_RUNTIME_DIR falls back to /tmp. mkdtemp replaces the six X's and creates
  // the directory with mode 0700, so only our user can enter it and reach the socket.
  const char* base = ::getenv("XDG_RUNTIME_DIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillbrook-log-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    // A runtime directory that cannot take the new directory gets one retry under /tmp. An empty
    // result tells Start that no directory exists.
    pattern = "/tmp/quillbrook-log-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      return {};
    }
  }
  return pattern;
}

UniqueFd Listen(const std::string& path) {
  // Non-blocking, so an accept4 that finds no pending connection returns at once instead of
  // stalling the reader thread.
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating NUL, which the memcpy copies as path.size() +
  // 1 bytes. A path of sizeof(sun_path) characters or more therefore fails here.
  if (!socket.valid() || path.size() >= sizeof(address.sun_path)) {
    return {};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A backlog of 1, since a single runner is expected to connect.
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(socket.get(), 1) != 0) {
    return {};
  }
  return socket;
}

// Reads the end frame's "<exit status> <signal>" payload: "1 0" gives exit status 1 and signal 0.
// A payload with fewer than two numbers, such as "1", gives nullopt, and the caller then reports a
// failure instead.
std::optional<RunEnd> ParseEnd(const std::string& payload) {
  int exitStatus = 0;
  int signal = 0;
  if (std::sscanf(payload.c_str(), "%d %d", &exitStatus, &signal) != 2) {
    return std::nullopt;
  }
  return RunEnd{exitStatus, signal, {}};
}

}  // namespace

LinuxLogRun::LinuxLogRun(ErrorOutputHandler onErrorOutput, EndHandler onEnded)
    : reader_(std::move(onErrorOutput), std::move(onEnded)) {}

std::unique_ptr<LinuxLogRun> LinuxLogRun::Start(
    const std::function<std::vector<std::string>(const std::string& socketPath)>& terminalArgv,
    ErrorOutputHandler onErrorOutput, EndHandler onEnded) {
  // The constructor is private, hence new. Each early nullptr return destroys run, and its
  // destructor removes whatever socket file and directory exist by then.
  std::unique_ptr<LinuxLogRun> run(new LinuxLogRun(std::move(onErrorOutput), std::move(onEnded)));
  run->directory_ = MakePrivateDirectory();
  if (run->directory_.empty()) {
    return nullptr;
  }
  run->socketPath_ = run->directory_ + "/run.sock";
  run->listener_ = Listen(run->socketPath_);
  run->wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!run->listener_.valid() || !run->wake_.valid()) {
    return nullptr;
  }
  // The socket path is handed to the caller's builder so that it can place it on the runner's
  // command line.
  const SpawnResult spawned = SpawnProgram(terminalArgv(run->socketPath_), SpawnOptions{});
  if (spawned.error != 0) {
    return nullptr;
  }
  run->terminal_ = spawned.pid;
  // A pidfd turns the terminal's exit into an event that the reader can poll together with the
  // socket and the wake-up.
  run->terminalExit_.Reset(OpenPidFd(spawned.pid));
  if (!run->terminalExit_.valid()) {
    return nullptr;
  }
  // The reader thread keeps a raw pointer to the run. The destructor stops the reader before any
  // member goes away.
  if (!run->reader_.Start([followed = run.get()] { followed->Follow(); })) {
    return nullptr;
  }
  return run;
}

LinuxLogRun::~LinuxLogRun() {
  // Writing the eventfd wakes any poll in FollowRunner or AwaitTerminal so that the reader can
  // return. Only after Stop are the descriptors and the pid touched here.
  reader_.Stop({}, [this] { ::eventfd_write(wake_.get(), 1); });
  // The reader's connection to the runner closed with the reader: the runner kills avrdude. A
  // terminal still ours (xterm and the like wait for their command) goes too.
  {
    // terminalReaped_ is checked under the lock because, once reaped, the pid may already belong
    // to another process and must not be killed.
    const std::lock_guard lock(reapMutex_);
    if (terminal_ > 0 && !terminalReaped_) {
      ::kill(terminal_, SIGKILL);
    }
  }
  ReapTerminal();
  // The socket file is unlinked before rmdir, since rmdir only removes an empty directory.
  listener_.Reset();
  if (!socketPath_.empty()) {
    ::unlink(socketPath_.c_str());
  }
  if (!directory_.empty()) {
    ::rmdir(directory_.c_str());
  }
}

void LinuxLogRun::ReapTerminal() {
  const std::lock_guard lock(reapMutex_);
  // terminal_ stays at -1 when no terminal was spawned.
  if (terminal_ <= 0 || terminalReaped_) {
    return;
  }
  ReapChild(terminal_);
  terminalReaped_ = true;
}

void LinuxLogRun::AwaitTerminal() {
  // The run is over; a terminal that keeps a failure's log open for reading is still reaped when
  // the user closes it.
  std::array<pollfd, 2> watched{};
  watched[0] = {terminalExit_.get(), POLLIN, 0};
  watched[1] = {wake_.get(), POLLIN, 0};
  while (true) {
    {
      const std::lock_guard lock(reapMutex_);
      if (terminalReaped_) {
        return;
      }
    }
    // On a poll error other than EINTR the loop gives up; the destructor then kills and reaps the
    // terminal.
    if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
      return;
    }
    // The wake-up is checked before the terminal's exit, so a stopping run returns without reaping
    // here.
    if (watched[1].revents != 0) {
      return;
    }
    if (watched[0].revents != 0) {
      ReapTerminal();
    }
  }
}

// The runner is followed first; waiting for the terminal afterwards still reaps it when it
// outlives the reported end.
void LinuxLogRun::Follow() {
  FollowRunner();
  AwaitTerminal();
}

void LinuxLogRun::FollowRunner() {
  enum : std::size_t { kSocket, kTerminalExit, kWake, kWatchedCount };
  std::array<pollfd, kWatchedCount> watched{};
  watched[kSocket] = {listener_.get(), POLLIN, 0};
  watched[kTerminalExit] = {terminalExit_.get(), POLLIN, 0};
  watched[kWake] = {wake_.get(), POLLIN, 0};
  UniqueFd runner;
  LogFrameReader frames;
  std::array<char, 4096> buffer;
  // The deadline bounds only the wait for the runner to connect; once it has connected, poll waits
  // without a timeout.
  const auto deadline = std::chrono::steady_clock::now() + kConnectTime;

  while (true) {
    int timeout = -1;
    if (!runner.valid()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // A deadline already passed makes left negative. It is clamped to 0, poll then returns 0 at
      // once, and the run is reported as never started.
      timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    const int ready = ::poll(watched.data(), watched.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      reader_.ReportEnd(RunEnd::Failed("the log could not be followed"));
      return;
    }
    if (watched[kWake].revents != 0) {
      return;
    }
    // ready == 0 can only be a timeout, which happens only before the runner connected.
    if (ready == 0) {
      reader_.ReportEnd(RunEnd::Failed("the terminal did not start the log"));
      return;
    }
    if (watched[kTerminalExit].revents != 0) {
      int status = 0;
      {
        const std::lock_guard lock(reapMutex_);
        // A failed reap leaves status 0, which counts as a clean exit, so the loop keeps waiting
        // for the runner.
        if (!ReapChild(terminal_, &status)) {
          status = 0;
        }
        terminalReaped_ = true;
      }
      // poll skips a negative fd, so the terminal's exit is not reported again.
      watched[kTerminalExit].fd = -1;
      // A terminal that failed before its runner called has nothing more to show.
      if (!runner.valid() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        reader_.ReportEnd(RunEnd::Failed("the terminal emulator could not run the log"));
        return;
      }
    }
    if (watched[kSocket].revents == 0) {
      continue;
    }
    if (!runner.valid()) {
      // After a successful accept, the socket slot watches the runner's connection instead of the
      // listener. If accept fails, the loop simply polls again.
      runner.Reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (runner.valid()) {
        watched[kSocket].fd = runner.get();
        // Only one runner may call; nobody else can reach the private directory anyway.
        listener_.Reset();
      }
      continue;
    }
    const ssize_t count = ::read(runner.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // A count of 0 means end of file: the runner's connection closed without an end frame, as
    // happens when its terminal hangs up.
    if (count <= 0) {
      reader_.ReportEnd(RunEnd::Failed("the log window was closed before avrdude ended"));
      return;
    }
    // A frame may arrive split over several reads; the frame reader buffers the pieces. The loop
    // drains every whole frame, and kRunnerPid frames are passed over.
    frames.Append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    while (std::optional<LogFrame> frame = frames.Next()) {
      if (frame->type == LogFrameType::kOutput) {
        reader_.ReportErrorOutput(std::move(frame->payload));
      } else if (frame->type == LogFrameType::kEnd) {
        reader_.ReportEnd(
            ParseEnd(frame->payload).value_or(RunEnd::Failed("the log runner sent no status")));
        return;
      }
    }
    // A broken stream stays broken, so it is checked only after the whole frames before it have
    // been delivered.
    if (frames.broken()) {
      reader_.ReportEnd(RunEnd::Failed("the log runner sent garbage"));
      return;
    }
  }
}

}  // namespace quillbrook
