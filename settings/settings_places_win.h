// settings_places_win.h: the folders of installed programs on Windows, which keep no settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// Whether `path` is `folder` or lies inside it, compared as Windows compares file names: letter
// case ignored (non-ASCII letters too), either separator, a trailing one or none. Relative or empty
// paths are inside nothing.
bool IsPathInsideFolder(std::string_view path, std::string_view folder);

// The folders programs are installed to (Program Files and, on 64-bit Windows, Program Files
// (x86)), as the shell names them; the ones it does not name are left out.
std::vector<std::string> ProgramFilesFolders();

}  // namespace quillbrook
