// process_io_linux.cpp: the byte counters of /proc/PID/io, summed over a process tree.
#include "process/process_io_linux.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillbrook {

namespace {

std::optional<std::uint64_t> BytesMovedBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::optional<std::uint64_t> read;
  std::optional<std::uint64_t> written;
  std::string name;
  std::uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") {
      read = value;
    } else if (name == "wchar:") {
      written = value;
    }
  }
  if (!read || !written) {
    return std::nullopt;
  }
  return *read + *written;
}

// The children of every thread of `pid`; none once it is gone.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream list(task.path() / "children");
    pid_t child = 0;
    while (list >> child) {
      children.push_back(child);
    }
  }
  return children;
}

}  // namespace

std::optional<std::uint64_t> BytesMovedByProcessTree(pid_t root) {
  const std::optional<std::uint64_t> own = BytesMovedBy(root);
  if (!own) {
    return std::nullopt;
  }
  std::uint64_t total = *own;
  std::vector<pid_t> pending = ChildrenOf(root);
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    // A descendant that ended meanwhile has nothing more to add.
    total += BytesMovedBy(pid).value_or(0);
    const std::vector<pid_t> children = ChildrenOf(pid);
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return total;
}

}  // namespace quillbrook
