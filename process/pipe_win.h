// pipe_win.h: pipes for a started program's standard streams, with only the child's end
// inheritable.
#pragma once

#include <optional>

#include "base/unique_handle_win.h"

namespace quillbrook {

// A pipe the child writes into. Our end reads with OVERLAPPED, so that one thread can wait for
// several pipes, the process and a wake-up at once; the child's end is an ordinary blocking one,
// as every program expects of its standard output.
struct OutputPipe {
  UniqueHandle readEnd;        // ours, overlapped, not inheritable
  UniqueHandle childWriteEnd;  // inheritable
};

// A pipe the child reads from.
struct InputPipe {
  UniqueHandle childReadEnd;  // inheritable
  UniqueHandle writeEnd;      // ours, not inheritable
};

// Nullopt when the system cannot create the pipe.
std::optional<OutputPipe> OpenOutputPipe();
std::optional<InputPipe> OpenInputPipe();

}  // namespace quillbrook
