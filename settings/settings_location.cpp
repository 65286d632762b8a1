// settings_location.cpp: where the settings file lives: beside the program or in the config.
#include "settings/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/path_text.h"
#include "settings/setting_keys.h"

namespace quillbrook {
namespace {

std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// $HOME, or the home directory of the account when HOME is unset or empty.
std::string HomeDirectory() {
  const std::string_view home = EnvironmentValue("HOME");
  if (!home.empty()) {
    return std::string(home);
  }
  const passwd* account = ::getpwuid(::getuid());
  return account != nullptr && account->pw_dir != nullptr ? std::string(account->pw_dir)
                                                          : std::string();
}

}  // namespace

std::string ProgramFile() {
  // The link's length is not known beforehand; grow the buffer until the whole target fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      return {};
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramDirectory() {
  const std::string file = ProgramFile();
  return IsAbsolutePath(file) ? SplitPath(file).directory : std::string();
}

std::string ChooseSettingsPath(std::string_view programDirectory, bool programDirectoryWritable,
                               std::string_view xdgConfigHome, std::string_view home) {
  const bool programDirectoryKnown = IsAbsolutePath(programDirectory);
  if (programDirectoryKnown && programDirectoryWritable) {
    return JoinPath(programDirectory, keys::kSettingsFileName);
  }
  std::string configHome;
  if (IsAbsolutePath(xdgConfigHome)) {
    configHome = xdgConfigHome;
  } else if (IsAbsolutePath(home)) {
    configHome = JoinPath(home, ".config");
  } else {
    return programDirectoryKnown ? JoinPath(programDirectory, keys::kSettingsFileName)
                                 : std::string();
  }
  return JoinPath(JoinPath(configHome, "quillbrook"), keys::kSettingsFileName);
}

std::string ChooseSettingsPath() {
  const std::string programDirectory = ProgramDirectory();
  // An installed program (bin/ beside share/applications, as an install or the package lays it
  // out) keeps its settings in the user's config even where bin/ is writable, as ~/.local/bin is.
  const bool installed =
      programDirectory.ends_with("/bin/") &&
      ::access((programDirectory + "../share/applications/quillbrook.desktop").c_str(), F_OK) == 0;
  const bool writable =
      !programDirectory.empty() && !installed && ::access(programDirectory.c_str(), W_OK) == 0;
  return ChooseSettingsPath(programDirectory, writable, EnvironmentValue("XDG_CONFIG_HOME"),
                            HomeDirectory());
}

}  // namespace quillbrook
