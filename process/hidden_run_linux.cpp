// hidden_run_linux.cpp: the run without log on Linux: pipes, a process group, pidfd and poll().
#include "process/hidden_run_linux.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "process/process_io_linux.h"
#include "process/process_spawn_linux.h"

namespace quillbrook {

namespace {

// Reads what one poll() reported. At end-of-file or on a read error the descriptor leaves the poll
// set (poll() ignores negative descriptors). Returns the number of bytes read, or 0.
std::size_t ReadReported(pollfd& watched, std::array<char, LinuxHiddenRun::kChunkSize>& buffer) {
  const ssize_t count = ::read(watched.fd, buffer.data(), buffer.size());
  if (count > 0) {
    return static_cast<std::size_t>(count);
  }
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    watched.fd = -1;
  }
  return 0;
}

}  // namespace

LinuxHiddenRun::LinuxHiddenRun(pid_t pid, ErrorOutputHandler onErrorOutput, EndHandler onEnded)
    : pid_(pid), reader_(std::move(onErrorOutput), std::move(onEnded)) {}

std::unique_ptr<LinuxHiddenRun> LinuxHiddenRun::Start(const std::vector<std::string>& argv,
                                                      ErrorOutputHandler onErrorOutput,
                                                      EndHandler onEnded) {
  std::optional<Pipe> input = OpenPipe();
  std::optional<Pipe> output = OpenPipe();
  std::optional<Pipe> error = OpenPipe();
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!input || !output || !error || !wake.valid()) {
    return nullptr;
  }
  SpawnOptions options;
  options.standardInput = input->readEnd.get();
  options.standardOutput = output->writeEnd.get();
  options.standardError = error->writeEnd.get();
  options.ownProcessGroup = true;
  const SpawnResult spawned = SpawnProgram(argv, options);
  if (spawned.error != 0) {
    return nullptr;
  }

  // From here on the destructor kills and reaps the process if anything below fails.
  std::unique_ptr<LinuxHiddenRun> run(
      new LinuxHiddenRun(spawned.pid, std::move(onErrorOutput), std::move(onEnded)));
  run->standardInput_ = std::move(input->writeEnd);
  run->standardOutput_ = std::move(output->readEnd);
  run->errorOutput_ = std::move(error->readEnd);
  run->wake_ = std::move(wake);
  // The child's ends are the child's now; our copies would keep its output from ever ending.
  input->readEnd.Reset();
  output->writeEnd.Reset();
  error->writeEnd.Reset();

  run->exitNotice_.Reset(OpenPidFd(spawned.pid));
  if (!run->exitNotice_.valid()) {
    return nullptr;
  }
  if (!run->reader_.Start([followed = run.get()] { followed->ReadOutput(); })) {
    return nullptr;
  }
  return run;
}

LinuxHiddenRun::~LinuxHiddenRun() {
  // The whole group goes; the wake-up cannot fail: an eventfd write only fails when its counter
  // would overflow, and this is the one write it ever gets.
  reader_.Stop([this] { Kill(); }, [this] { ::eventfd_write(wake_.get(), 1); });
  // SIGKILL cannot be caught, so this wait is short.
  Reap();
}

std::optional<std::uint64_t> LinuxHiddenRun::BytesMoved() {
  // Held while reading, so that the pid cannot be reaped and handed to another process meanwhile.
  const std::lock_guard lock(reapMutex_);
  if (reaped_) {
    return std::nullopt;
  }
  return BytesMovedByProcessTree(pid_);
}

void LinuxHiddenRun::Kill() {
  const std::lock_guard lock(reapMutex_);
  if (reaped_) {
    return;
  }
  // The whole group, so that nothing avrdude started survives it holding the port.
  if (::killpg(pid_, SIGKILL) != 0) {
    ::kill(pid_, SIGKILL);
  }
}

void LinuxHiddenRun::Reap() {
  const std::lock_guard lock(reapMutex_);
  if (reaped_) {
    return;
  }
  // False only when the system reaped it for us (SIGCHLD ignored): gone either way, status unknown.
  if (!ReapChild(pid_, &waitStatus_)) {
    waitStatus_ = 0;
  }
  reaped_ = true;
}

void LinuxHiddenRun::ReadOutput() {
  enum : std::size_t { kErrorOutput, kStandardOutput, kExit, kWake, kWatchedCount };
  std::array<pollfd, kWatchedCount> watched{};
  watched[kErrorOutput] = {errorOutput_.get(), POLLIN, 0};
  watched[kStandardOutput] = {standardOutput_.get(), POLLIN, 0};
  watched[kExit] = {exitNotice_.get(), POLLIN, 0};
  watched[kWake] = {wake_.get(), POLLIN, 0};
  std::array<char, kChunkSize> buffer;

  while (watched[kErrorOutput].fd >= 0 || watched[kStandardOutput].fd >= 0 ||
         watched[kExit].fd >= 0) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Only a lack of kernel memory gets here; the run is cleaned up when it is ended.
      return;
    }
    if (watched[kWake].revents != 0) {
      return;
    }
    if (watched[kErrorOutput].revents != 0) {
      const std::size_t count = ReadReported(watched[kErrorOutput], buffer);
      if (count > 0) {
        reader_.ReportErrorOutput(std::string(buffer.data(), count));
      }
    }
    if (watched[kStandardOutput].revents != 0) {
      // Drained only so that avrdude never blocks on a full pipe; nobody reads its output.
      ReadReported(watched[kStandardOutput], buffer);
    }
    if (watched[kExit].revents != 0) {
      // Left a zombie until its group is cleared: while it is one, its pid, and so its process
      // group's id, cannot pass to another process. Whatever avrdude left running in the group
      // would otherwise hold the port past its end.
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
      ::killpg(pid_, SIGKILL);
      Reap();
      watched[kExit].fd = -1;
    }
  }
  // Both pipes are at end-of-file and the process is reaped: every chunk has been handed over.
  RunEnd end;
  {
    const std::lock_guard lock(reapMutex_);
    if (WIFSIGNALED(waitStatus_)) {
      end.signal = WTERMSIG(waitStatus_);
    } else {
      end.exitStatus = WEXITSTATUS(waitStatus_);
    }
  }
  reader_.ReportEnd(end);
}

}  // namespace quillbrook
