// settings_location.cpp: where the settings file lives: beside the program or in the user's config.
#include "settings/settings_location.h"

#include "base/path_text.h"
#include "settings/setting_keys.h"
#include "settings/settings_places.h"

namespace quillbrook {

std::string ProgramDirectory() {
  const std::string file = ProgramFile();
  return IsAbsolutePath(file) ? SplitPath(file).directory : std::string();
}

std::string ChooseSettingsPath(std::string_view programDirectory, bool programDirectoryWritable,
                               std::string_view userConfigDirectory) {
  const bool programDirectoryKnown = IsAbsolutePath(programDirectory);
  if (programDirectoryKnown && programDirectoryWritable) {
    return JoinPath(programDirectory, keys::kSettingsFileName);
  }
  if (!IsAbsolutePath(userConfigDirectory)) {
    return programDirectoryKnown ? JoinPath(programDirectory, keys::kSettingsFileName)
                                 : std::string();
  }
  return JoinPath(JoinPath(userConfigDirectory, "quillbrook"), keys::kSettingsFileName);
}

std::string ChooseSettingsPath() {
  const std::string programDirectory = ProgramDirectory();
  return ChooseSettingsPath(programDirectory, ProgramDirectoryKeepsSettings(programDirectory),
                            UserConfigDirectory());
}

}  // namespace quillbrook
