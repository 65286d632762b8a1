// settings_location.cpp: where the settings file lives: beside the program or in the user's config.
#include "settings/settings_location.h"

#include <filesystem>
#include <system_error>

#include "base/path_text.h"
#include "base/path_utf8.h"
#include "settings/setting_keys.h"
#include "settings/settings_places.h"

namespace quillbrook {

std::string ProgramDirectory() {
  const std::string file = ProgramFile();
  return IsAbsolutePath(file) ? SplitPath(file).directory : std::string();
}

std::string ChooseSettingsPath(std::string_view programDirectory,
                               const std::function<bool()>& programDirectoryKeepsSettings,
                               std::string_view userConfigDirectory) {
  if (IsAbsolutePath(programDirectory)) {
    std::string beside = JoinPath(programDirectory, keys::kSettingsFileName);
    std::error_code error;
    if (std::filesystem::exists(PathFromUtf8(beside), error) || programDirectoryKeepsSettings()) {
      return beside;
    }
    if (!IsAbsolutePath(userConfigDirectory)) {
      return beside;
    }
  } else if (!IsAbsolutePath(userConfigDirectory)) {
    return {};
  }
  return JoinPath(JoinPath(userConfigDirectory, UserSettingsFolder()), keys::kSettingsFileName);
}

std::string ChooseSettingsPath() {
  const std::string programDirectory = ProgramDirectory();
  return ChooseSettingsPath(
      programDirectory, [&] { return ProgramDirectoryKeepsSettings(programDirectory); },
      UserConfigDirectory());
}

}  // namespace quillbrook
