// log_runner_main.cpp: the program's private modes alone, for the launch tests, which start them
// as the real program does.
#include <optional>

#include "flash/log_runner_posix.h"

int main(int argc, char** argv) {
  const std::optional<int> status = quillbrook::RunPrivateMode(argc, argv);
  return status ? *status : 2;
}
