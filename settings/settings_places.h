// settings_places.h: what the platform says about the places the settings file may live in.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// The program's own file as a full path; "" when the system does not say.
std::string ProgramFile();

// Whether the program's directory can keep the settings file: it is writable, and it is not where
// an installed program lies (whose directory belongs to the system or is shared by many programs).
bool ProgramDirectoryKeepsSettings(const std::string& programDirectory);

// The directory where the user's programs keep their settings, each in a folder of its own; ""
// when the platform names no absolute one.
std::string UserConfigDirectory();

// The folder of the user's config directory that holds the settings file, named as the platform
// names a program's folder there: all lower case on Linux, the program's name on Windows.
std::string_view UserSettingsFolder();

}  // namespace quillbrook
