// runner_main.cpp: quillbrook-runner, the small program that runs avrdude for the panel: tied to
// it in the run without log, inside the terminal in the run with log. Without Qt, so that it
// starts in a millisecond; the panel falls back to its own program when this one is missing.
#include <cstdio>
#include <optional>

#include "process/log_runner_linux.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = quillbrook::RunPrivateMode(argc, argv)) {
    return *status;
  }
  std::fputs("quillbrook-runner: started by the Quillbrook panel only\n", stderr);
  return 2;
}
