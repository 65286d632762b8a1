// directory_watcher_linux.cpp: the directory watcher on Linux inotify, one worker thread per
// watch.
#include "watch/directory_watcher.h"

#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "base/unique_fd.h"
#include "watch/change_hand_over.h"
#include "watch/files_present.h"
#include "watch/inotify_batch_linux.h"

namespace quillbrook {
namespace {

// Every way of writing a name: IN_MODIFY, a file created (IN_CREATE) or renamed onto the name
// (IN_MOVED_TO), its modification time set without a write (IN_ATTRIB, which a change of
// permissions or owner raises too). IN_DELETE_SELF and IN_MOVE_SELF tell that the directory went
// away (IN_IGNORED and IN_UNMOUNT come unasked). IN_ONLYDIR refuses anything but a directory.
// IN_EXCL_UNLINK: writes into a file deleted while still open concern no name in the directory.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The directories on the way: any change of the entry that leads on (created, removed, renamed,
// replaced by a link) may move the directory elsewhere.
constexpr std::uint32_t kAncestorMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Large enough for many events per read; one event takes at most 16 + 256 bytes.
constexpr std::size_t kReadBufferSize = 4096;

std::string Absolute(const std::string& directory) {
  if (IsAbsolutePath(directory)) {
    return directory;
  }
  std::string current(PATH_MAX, '\0');
  if (::getcwd(current.data(), current.size()) == nullptr) {
    return {};
  }
  current.resize(std::strlen(current.c_str()));
  return WithTrailingSeparator(current) + directory;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

enum class Armed { kWatching, kWaiting, kImpossible };

// Watches `absolute` and every directory on the way to it, as far as they exist, for what would
// move the directory elsewhere; a directory that does not exist (yet) is waited for on the
// nearest one that does, without polling. Watches of `watches` no longer on the way are given up.
Armed Arm(int fd, const std::string& absolute, InotifyWatches& watches) {
  InotifyWatches armed;
  std::string reached = "/";
  std::size_t at = 1;
  bool complete = true;
  while (at < absolute.size()) {
    std::size_t end = absolute.find('/', at);
    if (end == std::string::npos) {
      end = absolute.size();
    }
    const std::string entry = absolute.substr(at, end - at);
    at = end + 1;
    if (entry.empty() || entry == ".") {
      continue;
    }
    const int wd = ::inotify_add_watch(fd, reached.c_str(), kAncestorMask);
    if (wd >= 0) {
      armed.ancestors[wd] = entry;
    }
    const std::string next = WithTrailingSeparator(reached) + entry;
    if (!IsDirectory(next)) {
      struct stat info {};
      if (at >= absolute.size() && ::stat(next.c_str(), &info) == 0) {
        return Armed::kImpossible;  // the directory's name holds something else
      }
      complete = false;
      break;
    }
    reached = next;
  }
  Armed result = Armed::kWaiting;
  if (complete) {
    armed.directory = ::inotify_add_watch(fd, reached.c_str(), kWatchMask);
    result = armed.directory >= 0 ? Armed::kWatching
                                  : (errno == ENOTDIR ? Armed::kImpossible : Armed::kWaiting);
  }
  // The same directory keeps its watch number, so only those left behind are given up.
  for (const auto& [wd, entry] : watches.ancestors) {
    if (armed.ancestors.count(wd) == 0 && wd != armed.directory) {
      ::inotify_rm_watch(fd, wd);
    }
  }
  if (watches.directory >= 0 && watches.directory != armed.directory &&
      armed.ancestors.count(watches.directory) == 0) {
    ::inotify_rm_watch(fd, watches.directory);
  }
  watches = std::move(armed);
  return result;
}

// The worker of one watch. It ends when woken through wakeFd, when the watch is stopped during a
// hand-over, or when the descriptor fails. A directory that goes away, or whose path comes to lead
// elsewhere, is found again as soon as it exists.
void RunWorker(std::shared_ptr<ChangeHandOver> handOver, int inotifyFd, int wakeFd,
               std::string directory, std::string absolute, InotifyWatches watches) {
  alignas(inotify_event) std::array<std::byte, kReadBufferSize> buffer;
  ModificationTimes times(TimesIn(WithTrailingSeparator(absolute)));
  std::array<pollfd, 2> fds{{{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}}};
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (fds[1].revents != 0 || (fds[0].revents & POLLIN) == 0) {
      return;
    }
    const ssize_t got = ::read(inotifyFd, buffer.data(), buffer.size());
    if (got <= 0) {
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        continue;
      }
      return;
    }
    InotifyBatch batch =
        DecodeInotifyBatch(std::span<const std::byte>(buffer.data(), static_cast<std::size_t>(got)),
                           directory, watches, times);
    if (!batch.records.empty() && !handOver->HandOver(std::move(batch.records))) {
      return;
    }
    if (!batch.watchEnded && !batch.pathChanged) {
      continue;
    }
    const int before = watches.directory;
    if (batch.watchEnded) {
      watches.directory = -1;  // its watch number is the kernel's to give again
    }
    // A directory moved away and back keeps its watch number, yet the writes made in it after the
    // move were dropped with the rest of the batch: whenever the watch ended, the files are listed.
    if (Arm(inotifyFd, absolute, watches) == Armed::kWatching &&
        (batch.watchEnded || watches.directory != before)) {
      times.Clear();  // the directory found again may be another one, with other files
      std::vector<ChangeRecord> present = FilesPresent(absolute, directory);
      if (!present.empty() && !handOver->HandOver(std::move(present))) {
        return;
      }
    }
  }
}

// Start opens the inotify watch itself, so a false result is known at once and nothing written
// after Start returns is missed. Between changes the worker sleeps in poll() without a time-out;
// Stop wakes it through an eventfd, or through the hand-over when it waits for the main thread,
// and joins it.
class InotifyDirectoryWatcher : public DirectoryWatcher {
 public:
  InotifyDirectoryWatcher(MainThread& mainThread, ChangeHandler onChange);
  ~InotifyDirectoryWatcher() override;

  InotifyDirectoryWatcher(const InotifyDirectoryWatcher&) = delete;
  InotifyDirectoryWatcher& operator=(const InotifyDirectoryWatcher&) = delete;

  bool Start(const std::string& directory) override;
  void Stop() override;

 private:
  struct Running {
    UniqueFd inotifyFd;
    UniqueFd wakeFd;
    std::shared_ptr<ChangeHandOver> handOver;
    std::thread worker;
  };

  MainThread& mainThread_;
  const std::shared_ptr<const ChangeHandler> onChange_;
  std::unique_ptr<Running> running_;
};

InotifyDirectoryWatcher::InotifyDirectoryWatcher(MainThread& mainThread, ChangeHandler onChange)
    : mainThread_(mainThread),
      onChange_(std::make_shared<const ChangeHandler>(std::move(onChange))) {}

InotifyDirectoryWatcher::~InotifyDirectoryWatcher() {
  Stop();
}

bool InotifyDirectoryWatcher::Start(const std::string& directory) {
  Stop();
  if (directory.empty()) {
    return false;
  }
  const std::string absolute = Absolute(directory);
  UniqueFd inotifyFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (absolute.empty() || !inotifyFd.valid()) {
    return false;
  }
  InotifyWatches watches;
  if (Arm(inotifyFd.get(), absolute, watches) == Armed::kImpossible ||
      (watches.directory < 0 && watches.ancestors.empty())) {
    return false;
  }
  UniqueFd wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wakeFd.valid()) {
    return false;
  }
  auto running = std::make_unique<Running>(
      Running{std::move(inotifyFd), std::move(wakeFd),
              std::make_shared<ChangeHandOver>(mainThread_, onChange_), std::thread()});
  try {
    running->worker =
        std::thread(RunWorker, running->handOver, running->inotifyFd.get(), running->wakeFd.get(),
                    WithTrailingSeparator(directory), absolute, std::move(watches));
  } catch (const std::system_error&) {
    return false;
  }
  running_ = std::move(running);
  return true;
}

void InotifyDirectoryWatcher::Stop() {
  if (!running_) {
    return;
  }
  const std::unique_ptr<Running> running = std::move(running_);
  running->handOver->Stop();
  // A fresh eventfd's counter is 0, so adding 1 cannot fail; the worker may also be gone already.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(running->wakeFd.get(), &one, sizeof one);
  running->worker.join();
}

}  // namespace

std::unique_ptr<DirectoryWatcher> CreateDirectoryWatcher(MainThread& mainThread,
                                                         DirectoryWatcher::ChangeHandler onChange) {
  return std::make_unique<InotifyDirectoryWatcher>(mainThread, std::move(onChange));
}

}  // namespace quillbrook
