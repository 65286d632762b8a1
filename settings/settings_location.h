// settings_location.h: where the settings file lives: beside the program, or in the user's config.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// The directory of the program's own file, ending in its separator; "" when the system does not
// say.
std::string ProgramDirectory();

// The settings file's full path: "quillbrook.ini" in programDirectory when that directory is
// writable, which keeps a program unpacked anywhere self-contained. Otherwise (an installed
// program) quillbrook/quillbrook.ini in the user's config directory: settings that can never be
// written would be lost silently. When that is not an absolute directory either, the program
// directory is kept all the same: reads work there and writes fail, which is better than a path
// relative to whatever the current directory happens to be; "" when there is no absolute directory
// at all.
std::string ChooseSettingsPath(std::string_view programDirectory, bool programDirectoryWritable,
                               std::string_view userConfigDirectory);

// The same with this process's program directory and the platform's config directory (see
// settings_places.h). Locating creates nothing; the fall-back directory is made by the first write.
std::string ChooseSettingsPath();

}  // namespace quillbrook
