// fake_record.h: how the fake avrdude and the fake terminal record the way they were started.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/process/record_file.h"

namespace quillbrook::testing {

// The descriptors open in this process, in ascending order, separated by spaces.
inline std::string OpenDescriptorList() {
  std::string list;
  for (int fd = 0; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) {
      // Appended piece by piece: GCC 12 at -O3 takes a literal + a temporary string for an
      // overlapping copy (-Wrestrict).
      if (!list.empty()) {
        list += ' ';
      }
      list += std::to_string(fd);
    }
  }
  return list;
}

// Records this process: "<role>-<pid>.fds" gets its open descriptors, then "<role>-<pid>.argv"
// gets argv, each argument followed by a NUL. A test that sees the .argv file finds both whole.
// Does nothing when the variable is unset; false when a record could not be written.
inline bool RecordStart(const std::string& role, int argc, char** argv) {
  const char* directory = std::getenv(kRecordDirVariable);
  if (directory == nullptr) {
    return true;
  }
  const std::string base = std::string(directory) + "/" + role + "-" + std::to_string(::getpid());
  std::string arguments;
  for (int i = 0; i < argc; ++i) {
    arguments += argv[i];
    arguments += '\0';
  }
  return WriteWhole(base + ".fds", OpenDescriptorList()) && WriteWhole(base + ".argv", arguments);
}

}  // namespace quillbrook::testing
