// program_lookup.h: finds a program as a full path before it is started.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

// The full path of program `name`: first in `programDirectory` (the directory of our own
// program), then in each directory of `searchPath` (a PATH value) in turn. Never the current
// directory: empty and relative entries are skipped, as is a relative program directory. A name
// holding a separator is taken as a path: an absolute one is checked as it is, a relative one is
// never found. Nullopt when nothing fits.
// - Linux: PATH entries are separated by ':'; a hit is a regular file (symbolic links followed)
//   that we may execute.
// - Windows: PATH entries are separated by ';' and may be quoted; '\' and a drive's ':' make a
//   path too; a bare name without an extension is looked for with ".exe"; a hit is a regular file
//   (symbolic links followed), since Windows has no execute permission.
std::optional<std::string> FindProgram(std::string_view name, std::string_view programDirectory,
                                       std::string_view searchPath);

}  // namespace quillbrook
