// port_holders_linux.cpp: who holds a device, read from the process table.
#include "ports/port_holders_linux.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace quillbrook {

namespace {

bool IsProcessId(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::vector<OpenCharacterDevice> ReadOpenCharacterDevices(const std::string& processTable) {
  namespace fs = std::filesystem;
  std::vector<OpenCharacterDevice> devices;
  std::error_code error;
  fs::directory_iterator process(processTable, error);
  for (; !error && process != fs::directory_iterator(); process.increment(error)) {
    const std::string pid = process->path().filename().string();
    if (!IsProcessId(pid)) {
      continue;
    }
    // A process that ends meanwhile, or is not ours to look into, simply has nothing to report.
    std::error_code unreadable;
    fs::directory_iterator descriptor(process->path() / "fd",
                                      fs::directory_options::skip_permission_denied, unreadable);
    for (; !unreadable && descriptor != fs::directory_iterator();
         descriptor.increment(unreadable)) {
      // Only links into /dev are followed: following every link would ask each file's file system
      // for its attributes, and a network file system that no longer answers would hang the rescan.
      std::error_code gone;
      const fs::path target = fs::read_symlink(descriptor->path(), gone);
      if (gone || !target.native().starts_with("/dev/")) {
        continue;
      }
      struct stat file {};
      if (::stat(descriptor->path().c_str(), &file) == 0 && S_ISCHR(file.st_mode)) {
        devices.push_back(
            {file.st_rdev, file.st_dev, file.st_ino, static_cast<pid_t>(std::stol(pid))});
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

std::string PortHolder::Describe() const {
  return name + " (pid " + std::to_string(pid) + ")";
}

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
