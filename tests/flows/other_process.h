// other_process.h: a file written by another process, as an editor or a compiler writes it.
#pragma once

#include <string>

namespace quillbrook::testing {

// Copies `from` onto `to` with the system's own copy command and waits for it; true when it
// succeeded. The command opens the existing file for writing and truncates it: the same file,
// written anew.
bool CopyInAnotherProcess(const std::string& from, const std::string& to);

}  // namespace quillbrook::testing
