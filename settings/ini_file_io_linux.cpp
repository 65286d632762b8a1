// ini_file_io_linux.cpp: the settings file's reads and replacements on Linux: pread and pwrite,
// flock, a hidden file beside it renamed over it (renameat2 without replacing for a new file), in
// place where a rename would break the file.
#include "settings/ini_file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/file_facts.h"
#include "base/unique_fd.h"
#include "settings/write_waits.h"

namespace quillbrook {
namespace {

// Reads the whole file from offset 0.
bool ReadAll(int fd, std::string& out) {
  out.clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    out.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (got == 0) {
      return true;
    }
    out.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

// Writes all of data at offset 0. Normally one pwrite; it only loops when the system takes less.
bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put =
        ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (put == 0) {
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

FileVersion VersionOf(const struct stat& info) {
  return FileVersion{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size),
                     info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

// The mode a new file gets: 0666 less the umask, read without changing it for good.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Waits until the version open at fd has settled.
bool WaitUntilFileQuiet(int fd, WaitClock& clock) {
  return WaitUntilQuiet(
      [fd]() -> std::optional<FileLook> {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
          return std::nullopt;
        }
        const auto lastWrite = std::chrono::seconds(info.st_mtim.tv_sec) +
                               std::chrono::nanoseconds(info.st_mtim.tv_nsec);
        return FileLook{VersionOf(info),
                        std::chrono::system_clock::now().time_since_epoch() - lastWrite};
      },
      clock);
}

// One version of the file as this write knows it: the descriptor that holds it (locked), what it
// held when last read, and the text the next version is made from (what it held, plus what was
// appended to our own versions since they were written).
struct KnownVersion {
  UniqueFd fd;
  struct stat info {};
  std::string content;
  std::string base;
};

bool ChangedSinceRead(const KnownVersion& known) {
  struct stat now {};
  return ::fstat(known.fd.get(), &now) != 0 || VersionOf(now) != VersionOf(known.info);
}

// Takes over what another writer did to a known version since it was read: lines appended to it
// are added to the base; anything else (a whole new save) becomes the base, once it has settled.
bool TakeOverChange(KnownVersion& known, WaitClock& clock) {
  std::string now;
  if (!ReadAll(known.fd.get(), now)) {
    return false;
  }
  if (now.size() >= known.content.size() &&
      now.compare(0, known.content.size(), known.content) == 0) {
    known.base += now.substr(known.content.size());
  } else {
    if (!WaitUntilFileQuiet(known.fd.get(), clock) || !ReadAll(known.fd.get(), now)) {
      return false;
    }
    known.base = now;
  }
  known.content = std::move(now);
  return ::fstat(known.fd.get(), &known.info) == 0;
}

// The new version written over the old one's bytes: the way left where a rename cannot be made
// or would break something. Under the lock the version check still holds; a reader without it may
// see the moment between the write and the truncation.
FileReplaced WriteInPlace(KnownVersion& known, std::string_view bytes) {
  if (ChangedSinceRead(known)) {
    return FileReplaced::kChangedMeanwhile;
  }
  const int fd = known.fd.get();
  if (!WriteAll(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
      ::fsync(fd) != 0) {
    return FileReplaced::kFailed;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    RememberOwnVersion(VersionOf(info), std::string(bytes));
  }
  return FileReplaced::kDone;
}

// A hidden file beside the target, for the next version; kept open and locked, so that a writer
// of this program that opens it once it is renamed waits for this write to end.
struct FreshFile {
  UniqueFd fd;
  std::string path;
};

enum class FreshResult { kMade, kInPlace, kFailed };

FreshResult MakeFreshFile(const std::filesystem::path& target, mode_t mode,
                          const struct stat* owner, FreshFile& fresh) {
  std::string hiddenName = ".";
  hiddenName += target.filename().string();
  hiddenName += ".XXXXXX";
  fresh.path = (target.parent_path() / hiddenName).string();
  fresh.fd = UniqueFd(::mkostemp(fresh.path.data(), O_CLOEXEC));
  if (!fresh.fd.valid()) {
    // A directory the user may not write still holds a file the user may: written in place.
    return errno == EACCES || errno == EPERM || errno == EROFS ? FreshResult::kInPlace
                                                               : FreshResult::kFailed;
  }
  const auto discard = [&](FreshResult result) {
    ::unlink(fresh.path.c_str());
    fresh.fd = UniqueFd();
    return result;
  };
  if (::fchmod(fresh.fd.get(), mode) != 0 || ::flock(fresh.fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return discard(FreshResult::kFailed);
  }
  if (owner != nullptr && (owner->st_uid != ::geteuid() || owner->st_gid != ::getegid()) &&
      ::fchown(fresh.fd.get(), owner->st_uid, owner->st_gid) != 0) {
    // Another user's file stays that user's: written in place instead of replaced by ours.
    return discard(FreshResult::kInPlace);
  }
  return FreshResult::kMade;
}

// The file missing: the first version is made without replacing anything that appears meanwhile.
FileReplaced CreateVersion(const std::filesystem::path& target, const NextVersion& next) {
  const std::optional<std::string> bytes = next(std::nullopt);
  if (!bytes) {
    return FileReplaced::kFailed;
  }
  FreshFile fresh;
  if (MakeFreshFile(target, NewFileMode(), nullptr, fresh) != FreshResult::kMade) {
    return FileReplaced::kFailed;
  }
  if (!WriteAll(fresh.fd.get(), *bytes) || ::fsync(fresh.fd.get()) != 0) {
    ::unlink(fresh.path.c_str());
    return FileReplaced::kFailed;
  }
  struct stat info {};
  const bool stated = ::fstat(fresh.fd.get(), &info) == 0;
  if (::renameat2(AT_FDCWD, fresh.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    const bool appeared = errno == EEXIST;
    ::unlink(fresh.path.c_str());
    return appeared ? FileReplaced::kChangedMeanwhile : FileReplaced::kFailed;
  }
  if (stated) {
    RememberOwnVersion(VersionOf(info), *bytes);
  }
  return FileReplaced::kDone;
}

// Rounds of taking over what writers without the lock did meanwhile, after the first version was
// made; each round's window is the moment between a check and a rename.
constexpr int kTakeOverRounds = 16;

}  // namespace

FileReplaced ReplaceFileVersion(const std::string& path, const NextVersion& next,
                                WaitClock& clock) {
  const std::filesystem::path target(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  // Opened for writing: a file the user may not write stays as it is, whatever its directory
  // allows. O_NONBLOCK keeps a FIFO at the path from blocking the open; it is refused as irregular.
  KnownVersion known;
  known.fd = UniqueFd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!known.fd.valid()) {
    return errno == ENOENT ? CreateVersion(target, next) : FileReplaced::kFailed;
  }
  // A file that grants writing to nobody is read-only for every user, one whom the system would
  // let write anyway (root) too, as the read-only attribute is on Windows.
  if (::fstat(known.fd.get(), &known.info) != 0 || !S_ISREG(known.info.st_mode) ||
      (known.info.st_mode & 0222) == 0) {
    return FileReplaced::kFailed;
  }
  // Writers take turns on an advisory lock of the file itself, as other tools would; one that
  // keeps it past the limit (a stuck copy) costs this write, never the window.
  const int fd = known.fd.get();
  if (!RetryUntil([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, kWaitLimit, clock)) {
    return FileReplaced::kFailed;
  }
  // The lock is on the version that was there when it was opened: one replaced meanwhile is
  // opened anew.
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0 || current.st_ino != known.info.st_ino ||
      current.st_dev != known.info.st_dev) {
    return FileReplaced::kChangedMeanwhile;
  }
  // Reading what could not be read, or half a save, would lose it. Lines appended to our own
  // version are no save under way.
  if (!ReadAll(fd, known.content) || ::fstat(fd, &known.info) != 0) {
    return FileReplaced::kFailed;
  }
  if (!ExtendsOwnVersion(VersionOf(known.info), known.content) &&
      (!WaitUntilFileQuiet(fd, clock) || !ReadAll(fd, known.content) ||
       ::fstat(fd, &known.info) != 0)) {
    return FileReplaced::kFailed;
  }
  known.base = known.content;
  const mode_t mode = known.info.st_mode & 07777;

  for (int round = 0; round <= kTakeOverRounds; ++round) {
    // After the first rename our write is made: a later round that cannot go on leaves it so.
    const FileReplaced givenUp = round == 0 ? FileReplaced::kFailed : FileReplaced::kDone;
    const std::optional<std::string> bytes = next(known.base);
    if (!bytes) {
      return givenUp;
    }
    // Another name for the same file would be split off from it by a rename.
    FreshFile fresh;
    const FreshResult made = known.info.st_nlink > 1
                                 ? FreshResult::kInPlace
                                 : MakeFreshFile(target, mode, &known.info, fresh);
    if (made == FreshResult::kInPlace) {
      return round == 0 ? WriteInPlace(known, *bytes) : FileReplaced::kDone;
    }
    if (made == FreshResult::kFailed) {
      return givenUp;
    }
    // A full disk or a failure here leaves the old version whole.
    struct stat written {};
    if (!WriteAll(fresh.fd.get(), *bytes) || ::fsync(fresh.fd.get()) != 0 ||
        ::fstat(fresh.fd.get(), &written) != 0) {
      ::unlink(fresh.path.c_str());
      return givenUp;
    }
    // Replaced only if the file is still the version read: another writer's version is read anew.
    if (::stat(target.c_str(), &current) != 0 || current.st_ino != known.info.st_ino ||
        current.st_dev != known.info.st_dev) {
      ::unlink(fresh.path.c_str());
      return round == 0 ? FileReplaced::kChangedMeanwhile : FileReplaced::kDone;
    }
    if (ChangedSinceRead(known)) {
      // A writer without the lock: its change is taken over and the version made again.
      ::unlink(fresh.path.c_str());
      if (!TakeOverChange(known, clock)) {
        return givenUp;
      }
      continue;
    }
    if (::rename(fresh.path.c_str(), target.c_str()) != 0) {
      ::unlink(fresh.path.c_str());
      return givenUp;
    }
    // What was appended between the check and the rename is in the replaced version, still open
    // here: made again from it, over our own version, which may meanwhile get lines of its own.
    if (!ChangedSinceRead(known)) {
      RememberOwnVersion(VersionOf(written), *bytes);
      return FileReplaced::kDone;
    }
    if (!TakeOverChange(known, clock)) {
      return FileReplaced::kDone;
    }
    KnownVersion ours;
    ours.fd = std::move(fresh.fd);
    ours.info = written;
    ours.content = *bytes;
    ours.base = std::move(known.base);
    known = std::move(ours);
  }
  return FileReplaced::kDone;
}

bool CreateFileIfMissing(const std::string& path, std::string_view bytes) {
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!directory.empty()) {
    std::filesystem::create_directories(directory, error);
  }
  // O_EXCL: a file that appears meanwhile (another instance, the user's editor) is never
  // overwritten.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    struct stat info {};
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
  return WriteAll(fd.get(), bytes) && fd.Close();
}

}  // namespace quillbrook
