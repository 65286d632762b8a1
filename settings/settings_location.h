// settings_location.h: where the settings file lives: beside the program, or in the user's config.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillbrook {

// The directory of the program's own file, ending in its separator; "" when the system does not
// say.
std::string ProgramDirectory();

// The settings file's full path: "quillbrook.ini" in programDirectory whenever a file of that
// name stands there (the user's board types, modes and position are in it, even where the
// directory is not writable: the file itself may be, and is then written in place), or whenever
// programDirectoryKeepsSettings() says the directory can take it, which keeps a program unpacked
// anywhere self-contained. Otherwise (an installed program with no file of its own beside it)
// quillbrook.ini in UserSettingsFolder() of the user's config directory: settings that can never be
// written would be lost silently. When that is not an absolute directory either, the program
// directory is kept all the same: reads work there and writes fail, which is better than a path
// relative to whatever the current directory happens to be; "" when there is no absolute directory
// at all. programDirectoryKeepsSettings is asked only when no file stands beside the program.
std::string ChooseSettingsPath(std::string_view programDirectory,
                               const std::function<bool()>& programDirectoryKeepsSettings,
                               std::string_view userConfigDirectory);

// The same with this process's program directory and the platform's config directory (see
// settings_places.h). Locating creates nothing; the fall-back directory is made by the first write.
std::string ChooseSettingsPath();

}  // namespace quillbrook
