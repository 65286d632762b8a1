// other_process_win.cpp: cmd's copy, which replaces the content of an existing file.
#include <cstdlib>

#include "tests/flows/other_process.h"

namespace quillbrook::testing {

bool CopyInAnotherProcess(const std::string& from, const std::string& to) {
  // The scratch paths hold no quote, so quoting each is enough for cmd.
  const std::string command = "copy /y \"" + from + "\" \"" + to + "\" >NUL";
  return std::system(command.c_str()) == 0;
}

}  // namespace quillbrook::testing
