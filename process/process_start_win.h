// process_start_win.h: starts a program directly, never through a shell, inside a job object of its
// own that ends it, and all it starts, with us.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/unique_handle_win.h"

namespace quillbrook {

enum class ProcessWindow {
  kHidden,      // no console window; the standard streams are the given handles
  kOwnConsole,  // a new console of its own, whose window shows what it prints
};

struct ProcessStartOptions {
  ProcessWindow window = ProcessWindow::kHidden;
  // With kHidden: the child's standard streams, inheritable handles. They are the only handles it
  // inherits. Ignored with kOwnConsole, where the child inherits none and uses its console.
  HANDLE standardInput = nullptr;
  HANDLE standardOutput = nullptr;
  HANDLE standardError = nullptr;
};

struct StartedProcess {
  // Closing it kills every process in it (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE); the system closes
  // it when we end, however we end, so that no avrdude outlives us holding the port.
  UniqueHandle job;
  UniqueHandle process;
};

// Starts `program`, a full path, with `arguments`, our environment and our current directory, in a
// new job. The command line is JoinCommandLine's, so the program's C runtime gives it exactly
// these arguments; no argument may hold a NUL. Only a program file is started: CreateProcessW is
// given the path itself, so nothing is searched for, and a file that is no program fails rather
// than going to a shell. Nullopt when the job or the process could not be created, or the process
// could not be put into the job; nothing is left running then.
std::optional<StartedProcess> StartProcessInJob(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                const ProcessStartOptions& options);

}  // namespace quillbrook
