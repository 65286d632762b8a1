// ini_file_io_linux.cpp: the settings file's reads and replacements on Linux: pread and pwrite,
// flock, a hidden file beside it renamed over it (renameat2 without replacing for a new file).
#include "settings/ini_file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/unique_fd.h"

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

// The file as read for an update: its text and what identifies that version of it.
struct ReadVersion {
  bool missing = false;
  std::string content;
  struct stat info {};
};

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The mode a new file gets: 0666 less the umask, read without changing it for good.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileReplaced ReplaceFileVersion(const std::string& path, const NextVersion& next) {
  const std::filesystem::path target(path);
  const std::filesystem::path directory = target.parent_path();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  ReadVersion read;
  // Writers take turns on an advisory lock of the file itself, as other tools would. The lock is
  // on the version that was there when it was opened: one replaced meanwhile is opened anew.
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; it is refused as irregular.
  UniqueFd fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno != ENOENT) {
      return FileReplaced::kFailed;
    }
    read.missing = true;  // created below without replacing anything that appears meanwhile
  } else {
    if (::fstat(fd.get(), &read.info) != 0 || !S_ISREG(read.info.st_mode)) {
      return FileReplaced::kFailed;
    }
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        return FileReplaced::kFailed;
      }
    }
    struct stat current {};
    if (::stat(target.c_str(), &current) != 0 || current.st_ino != read.info.st_ino ||
        current.st_dev != read.info.st_dev) {
      return FileReplaced::kChangedMeanwhile;
    }
    if (!ReadAll(fd.get(), read.content)) {
      return FileReplaced::kFailed;  // writing what could not be read would lose it
    }
    if (::fstat(fd.get(), &read.info) != 0) {
      return FileReplaced::kFailed;
    }
  }
  const std::optional<std::string> bytes =
      next(read.missing ? std::nullopt : std::optional<std::string>(read.content));
  if (!bytes) {
    return FileReplaced::kFailed;
  }

  // The new version goes into a file of its own beside the old one; a full disk or a failure here
  // leaves the old version whole.
  std::string hiddenName = ".";
  hiddenName += target.filename().string();
  hiddenName += ".XXXXXX";
  std::string temporary = (directory / hiddenName).string();
  const UniqueFd fresh(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fresh.valid()) {
    return FileReplaced::kFailed;
  }
  const auto discard = [&] {
    ::unlink(temporary.c_str());
    return FileReplaced::kFailed;
  };
  const mode_t mode = read.missing ? NewFileMode() : (read.info.st_mode & 07777);
  if (::fchmod(fresh.get(), mode) != 0) {
    return discard();
  }
  if (!read.missing && (read.info.st_uid != ::geteuid() || read.info.st_gid != ::getegid())) {
    // Only a privileged writer may keep another owner; the others keep what they can.
    static_cast<void>(::fchown(fresh.get(), read.info.st_uid, read.info.st_gid));
  }
  if (!WriteAll(fresh.get(), *bytes) || ::fsync(fresh.get()) != 0) {
    return discard();
  }
  // Replaced only if the file is still the version read: another writer's version is read anew.
  struct stat now {};
  const bool present = ::stat(target.c_str(), &now) == 0;
  if (read.missing ? present : (!present || !SameVersion(now, read.info))) {
    ::unlink(temporary.c_str());
    return FileReplaced::kChangedMeanwhile;
  }
  const int renamed = read.missing ? ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
                                                 target.c_str(), RENAME_NOREPLACE)
                                   : ::rename(temporary.c_str(), target.c_str());
  if (renamed != 0) {
    const bool appeared = errno == EEXIST;
    ::unlink(temporary.c_str());
    return appeared ? FileReplaced::kChangedMeanwhile : FileReplaced::kFailed;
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
