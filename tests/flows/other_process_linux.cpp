// other_process_linux.cpp: cp, started without a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "tests/flows/other_process.h"

extern char** environ;

namespace quillbrook::testing {

bool CopyInAnotherProcess(const std::string& from, const std::string& to) {
  std::vector<std::string> arguments{"cp", from, to};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillbrook::testing
