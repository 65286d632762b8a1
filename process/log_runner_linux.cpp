// log_runner_linux.cpp: the program's private mode inside the terminal: runs avrdude with its log
// on screen and tells the waiting program how it went.
#include "process/log_runner_linux.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/unique_fd.h"
#include "process/log_run_protocol_linux.h"
#include "process/pipe_linux.h"
#include "process/process_spawn_linux.h"

namespace quillbrook {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void Say(std::string_view text) {
  static_cast<void>(WriteAll(STDERR_FILENO, text));
}

UniqueFd Connect(const std::string& path) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!socket.valid() || path.size() >= sizeof(address.sun_path)) {
    return {};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return {};
  }
  return socket;
}

void WaitForEnter() {
  char c = 0;
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, &c, 1);
    if (count == 0 || (count < 0 && errno != EINTR) || c == '\n' || c == '\r') {
      return;
    }
  }
}

}  // namespace

int RunLogRunner(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) {
    Say("quillbrook: the log runner needs a socket and avrdude's path\n");
    return 1;
  }
  // The panel reads our frames; a panel gone away must not kill us by SIGPIPE before we end
  // avrdude.
  ::signal(SIGPIPE, SIG_IGN);
  UniqueFd panel = Connect(arguments[0]);
  if (!panel.valid()) {
    Say("quillbrook: the panel that started this log is gone; avrdude was not started.\n");
    return 1;
  }
  static_cast<void>(
      WriteAll(panel.get(), EncodeLogFrame(LogFrameType::kRunnerPid, std::to_string(::getpid()))));

  // The terminal's signals (Ctrl-C, its window closed) come to us as events; avrdude hears them
  // from us.
  sigset_t forwarded;
  sigemptyset(&forwarded);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&forwarded, signal);
  }
  ::sigprocmask(SIG_BLOCK, &forwarded, nullptr);
  UniqueFd signals(::signalfd(-1, &forwarded, SFD_CLOEXEC));
  std::optional<Pipe> errors = OpenPipe();
  if (!errors || !signals.valid()) {
    Say("quillbrook: no pipe for avrdude's output\n");
    return 1;
  }
  SpawnOptions options;
  options.standardError = errors->writeEnd.get();
  // A group of its own, so that whatever it starts is ended with it, and never anything of the
  // terminal's.
  options.ownProcessGroup = true;
  const std::vector<std::string> avrdude(arguments.begin() + 1, arguments.end());
  const SpawnResult spawned = SpawnProgram(avrdude, options);
  errors->writeEnd.Reset();
  if (spawned.error != 0) {
    Say(std::string("quillbrook: avrdude could not be started: ") + std::strerror(spawned.error) +
        "\n");
    static_cast<void>(WriteAll(panel.get(), EncodeLogFrame(LogFrameType::kEnd, "127 0")));
    ::sigprocmask(SIG_UNBLOCK, &forwarded, nullptr);  // Ctrl-C closes the window here too
    WaitForEnter();
    return 1;
  }

  // avrdude's end is seen by itself, not only by the end of its output: what it left running may
  // hold the pipe open for ever. Without a pidfd (kernels before 5.3) the pipe's end has to do.
  const UniqueFd exited(OpenPidFd(spawned.pid));
  enum : std::size_t { kOutput, kPanel, kSignals, kExited, kWatchedCount };
  std::array<pollfd, kWatchedCount> watched{};
  watched[kOutput] = {errors->readEnd.get(), POLLIN, 0};
  watched[kPanel] = {panel.get(), POLLIN, 0};
  watched[kSignals] = {signals.get(), POLLIN, 0};
  watched[kExited] = {exited.get(), POLLIN, 0};
  std::array<char, 1024> buffer;
  // Copies one chunk of avrdude's output to the terminal and to the panel; false at its end.
  const auto forwardOutput = [&] {
    const ssize_t count = ::read(errors->readEnd.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      return true;
    }
    if (count <= 0) {
      return false;
    }
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
    static_cast<void>(WriteAll(STDERR_FILENO, chunk));
    static_cast<void>(WriteAll(panel.get(), EncodeLogFrame(LogFrameType::kOutput, chunk)));
    return true;
  };
  while (watched[kOutput].fd >= 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (watched[kPanel].revents != 0) {
      // The panel never writes: anything here is its end. Nobody waits for this avrdude any more.
      ::killpg(spawned.pid, SIGKILL);
      ReapChild(spawned.pid);
      return 1;
    }
    if (watched[kSignals].revents != 0) {
      signalfd_siginfo info{};
      if (::read(signals.get(), &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
        const int signal = static_cast<int>(info.ssi_signo);
        if (signal == SIGHUP) {
          // The terminal is closing: the user wants out now, and there is no window left to keep
          // a log open in. avrdude goes with all it started; the panel learns of it by our
          // connection closing without an end.
          ::killpg(spawned.pid, SIGKILL);
          ReapChild(spawned.pid);
          return 128 + SIGHUP;
        }
        ::killpg(spawned.pid, signal);
      }
    }
    if (watched[kOutput].revents != 0 && !forwardOutput()) {
      watched[kOutput].fd = -1;
    }
    if (watched[kExited].revents != 0) {
      // What the pipe holds now is the rest of avrdude's own output; at most a pipe's worth.
      pollfd rest{errors->readEnd.get(), POLLIN, 0};
      for (int reads = 0; reads < 64 && ::poll(&rest, 1, 0) > 0 && forwardOutput(); ++reads) {
      }
      break;
    }
  }

  // Left a zombie until its group is cleared, so that the group's id cannot pass to another
  // process meanwhile: what avrdude left running would hold the port past its end.
  siginfo_t exitInfo{};
  ::waitid(P_PID, static_cast<id_t>(spawned.pid), &exitInfo, WEXITED | WNOWAIT);
  ::killpg(spawned.pid, SIGKILL);
  int status = 0;
  if (!ReapChild(spawned.pid, &status)) {
    status = 0;
  }
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  static_cast<void>(WriteAll(
      panel.get(), EncodeLogFrame(LogFrameType::kEnd,
                                  std::to_string(exitStatus) + " " + std::to_string(signal))));
  panel.Reset();
  if (exitStatus != 0 || signal != 0) {
    Say(signal != 0 ? "\navrdude was ended by signal " + std::to_string(signal)
                    : "\navrdude failed with exit status " + std::to_string(exitStatus));
    Say(". Press Enter to close this window.\n");
    ::sigprocmask(SIG_UNBLOCK, &forwarded, nullptr);  // Ctrl-C closes the window here too
    WaitForEnter();
  }
  return signal != 0 ? 128 + signal : exitStatus;
}

int RunTiedToParent(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) {
    return 127;
  }
  const pid_t parent = static_cast<pid_t>(std::strtol(arguments[0].c_str(), nullptr, 10));
  // The parent's end arrives as SIGTERM, read from a descriptor so that it cannot be lost between
  // two looks.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  if (::sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) {
    return 127;
  }
  UniqueFd endSignal(::signalfd(-1, &ending, SFD_CLOEXEC));
  if (!endSignal.valid() || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
    return 127;
  }
  // The parent may have died before the request took: then nobody would ever tell us.
  if (::getppid() != parent) {
    return 1;
  }
  const std::vector<std::string> program(arguments.begin() + 1, arguments.end());
  const SpawnResult spawned = SpawnProgram(program, SpawnOptions{});
  if (spawned.error != 0) {
    // Said on the error output, which the panel reads: the reason then names what went wrong.
    Say("quillbrook error: " + program[0] +
        " could not be started: " + std::strerror(spawned.error) + "\n");
    return 127;
  }
  UniqueFd exited(OpenPidFd(spawned.pid));
  std::array<pollfd, 2> watched{};
  watched[0] = {exited.get(), POLLIN, 0};
  watched[1] = {endSignal.get(), POLLIN, 0};
  while (exited.valid()) {
    if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
      break;
    }
    if (watched[1].revents != 0) {
      // The panel is gone: the whole group goes, whatever the program started, and we with it.
      ::kill(0, SIGKILL);
    }
    if (watched[0].revents != 0) {
      break;
    }
  }
  int status = 0;
  if (!ReapChild(spawned.pid, &status)) {
    return 1;
  }
  if (WIFSIGNALED(status)) {
    // Ended the same way, so that the panel learns the signal, not a number of ours.
    ::signal(WTERMSIG(status), SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
    ::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::optional<int> RunPrivateMode(int argc, char** argv) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view mode = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (mode == kLogRunSwitch) {
    return RunLogRunner(rest);
  }
  if (mode == kTiedToParentSwitch) {
    return RunTiedToParent(rest);
  }
  return std::nullopt;
}

}  // namespace quillbrook
