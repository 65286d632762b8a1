// settings_places_linux.cpp: the program's file from /proc/self/exe, the user's config by the XDG
// rules.
#include "settings/settings_places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/path_text.h"
#include "settings/settings_places_linux.h"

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

std::string XdgConfigHome(std::string_view xdgConfigHome, std::string_view home) {
  if (IsAbsolutePath(xdgConfigHome)) {
    return std::string(xdgConfigHome);
  }
  if (IsAbsolutePath(home)) {
    return JoinPath(home, ".config");
  }
  return {};
}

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

bool ProgramDirectoryKeepsSettings(const std::string& programDirectory) {
  // An installed program (bin/ beside share/applications, as an install or the package lays it
  // out) keeps its settings in the user's config even where bin/ is writable, as ~/.local/bin is.
  const bool installed =
      programDirectory.ends_with("/bin/") &&
      ::access((programDirectory + "../share/applications/quillbrook.desktop").c_str(), F_OK) == 0;
  return !programDirectory.empty() && !installed && ::access(programDirectory.c_str(), W_OK) == 0;
}

std::string UserConfigDirectory() {
  return XdgConfigHome(EnvironmentValue("XDG_CONFIG_HOME"), HomeDirectory());
}

std::string_view UserSettingsFolder() {
  return "quillbrook";
}

}  // namespace quillbrook
