// run_end.h: how a run of a started program ended, as its followers report it.
#pragma once

#include <string>
#include <utility>

namespace quillbrook {

struct RunEnd {
  int exitStatus = 0;  // the process's exit status, when no signal ended it
  int signal = 0;      // the signal that ended it; 0 when it exited
  // Set when the run failed before the program could tell (the log's terminal never ran it, say):
  // the plain reason.
  std::string problem;
  bool Succeeded() const { return problem.empty() && signal == 0 && exitStatus == 0; }
  bool operator==(const RunEnd&) const = default;

  static RunEnd Exited(int status) { return RunEnd{status, 0, {}}; }
  static RunEnd Signalled(int signal) { return RunEnd{0, signal, {}}; }
  static RunEnd Failed(std::string problem) { return RunEnd{0, 0, std::move(problem)}; }
};

}  // namespace quillbrook
