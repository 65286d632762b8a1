// port_holders_linux.cpp: who holds a device, read from the process table.
#include "ports/port_holders_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <utility>

namespace quillbrook {

namespace {

bool IsProcessId(const char* name) {
  if (*name == '\0') {
    return false;
  }
  for (; *name != '\0'; ++name) {
    if (std::isdigit(static_cast<unsigned char>(*name)) == 0) {
      return false;
    }
  }
  return true;
}

// A directory read entry by entry, closed when it goes.
class OpenDirectory {
 public:
  OpenDirectory(int parent, const char* path) : directory_(OpenAt(parent, path)) {}
  ~OpenDirectory() {
    if (directory_ != nullptr) {
      ::closedir(directory_);
    }
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  bool opened() const { return directory_ != nullptr; }
  int descriptor() const { return ::dirfd(directory_); }
  const dirent* Next() { return ::readdir(directory_); }

 private:
  static DIR* OpenAt(int parent, const char* path) {
    const int descriptor = ::openat(parent, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
      return nullptr;
    }
    DIR* directory = ::fdopendir(descriptor);
    if (directory == nullptr) {
      ::close(descriptor);
    }
    return directory;
  }

  DIR* directory_;
};

// Each descriptor link is read relative to its process's descriptor directory, one system call per
// link: the process table of a desktop holds hundreds of them, and this runs before the window is
// first shown.
std::vector<OpenCharacterDevice> ReadOpenCharacterDevices(const std::string& processTable) {
  std::vector<OpenCharacterDevice> devices;
  OpenDirectory processes(AT_FDCWD, processTable.c_str());
  if (!processes.opened()) {
    return devices;
  }
  static constexpr std::string_view kDevices = "/dev/";
  std::array<char, 64> path{};
  std::array<char, 4096> target{};
  while (const dirent* process = processes.Next()) {
    if (!IsProcessId(process->d_name)) {
      continue;
    }
    const int written = std::snprintf(path.data(), path.size(), "%s/fd", process->d_name);
    if (written < 0 || static_cast<std::size_t>(written) >= path.size()) {
      continue;
    }
    // A process that ends meanwhile, or is not ours to look into, simply has nothing to report.
    OpenDirectory descriptors(processes.descriptor(), path.data());
    if (!descriptors.opened()) {
      continue;
    }
    while (const dirent* descriptor = descriptors.Next()) {
      if (descriptor->d_name[0] == '.') {
        continue;
      }
      // Only links into /dev are followed: following every link would ask each file's file system
      // for its attributes, and a network file system that no longer answers would hang the rescan.
      const ssize_t length =
          ::readlinkat(descriptors.descriptor(), descriptor->d_name, target.data(), target.size());
      if (length <= 0 || !std::string_view(target.data(), static_cast<std::size_t>(length))
                              .starts_with(kDevices)) {
        continue;
      }
      struct stat file {};
      if (::fstatat(descriptors.descriptor(), descriptor->d_name, &file, 0) == 0 &&
          S_ISCHR(file.st_mode)) {
        devices.push_back({file.st_rdev, file.st_dev, file.st_ino,
                           static_cast<pid_t>(std::strtol(process->d_name, nullptr, 10))});
      }
    }
  }
  return devices;
}

std::string ProcessName(const std::string& processTable, pid_t pid) {
  std::ifstream comm(processTable + "/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!std::getline(comm, name) || name.empty()) {
    return "an unknown program";
  }
  return name;
}

}  // namespace

std::unique_ptr<PortHolders> CreatePortHolders() {
  return std::make_unique<LinuxPortHolders>();
}

LinuxPortHolders::LinuxPortHolders(std::string processTable)
    : processTable_(std::move(processTable)) {}

void LinuxPortHolders::Read() {
  open_ = ReadOpenCharacterDevices(processTable_);
}

std::optional<PortHolder> LinuxPortHolders::HolderOf(const std::string& devicePath) const {
  struct stat node {};
  if (::stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) {
    return std::nullopt;
  }
  const auto held = std::find_if(open_.begin(), open_.end(), [&node](const OpenCharacterDevice& d) {
    return d.deviceNumber == node.st_rdev ||
           (d.nodeFileSystem == node.st_dev && d.nodeInode == node.st_ino);
  });
  if (held == open_.end()) {
    return std::nullopt;
  }
  return PortHolder{held->pid, ProcessName(processTable_, held->pid)};
}

}  // namespace quillbrook
