// settings_reload.cpp: takes a hand edit of the settings file over at once, without a restart.
#include "settings/settings_reload.h"

#include <filesystem>
#include <utility>

#include "base/ascii_case.h"
#include "base/path_text.h"
#include "base/path_utf8.h"
#include "settings/write_waits.h"

namespace quillbrook {

SettingsReload::SettingsReload(const WatcherFactory& createWatcher, TimerFactory& timers,
                               std::string settingsPath, Steps steps)
    : settleTimer_(timers.CreateTimer(kSettleTime, [this] { OnSettleTimer(); })),
      steps_(std::move(steps)) {
  // A settings file that is a link is edited where the link leads; that directory is watched.
  std::error_code error;
  if (std::filesystem::is_symlink(settingsPath, error)) {
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(PathFromUtf8(settingsPath), error);
    if (!error) {
      settingsPath = Utf8FromPath(target);
    }
  }
  PathParts parts = SplitPath(settingsPath);
  directory_ = std::move(parts.directory);
  fileName_ = std::move(parts.name);
  watcher_ = createWatcher(
      [this](int action, const std::string& fullPath) { OnChange(action, fullPath); });
}

bool SettingsReload::StartSettingsWatch() {
  // The fall-back settings directory does not exist before the first write; the watch waits for
  // it and follows the file from its first write on.
  return watcher_->Start(directory_);
}

void SettingsReload::ReloadSettings() {
  steps_.loadTypeList();
  steps_.rescanPorts();
  steps_.loadHexPath();
}

void SettingsReload::OnChange(int action, const std::string& fullPath) {
  if (action != kFileModified) {
    return;
  }
  // An editor may save the file under another letter case of its name; it is the same setting.
  if (!EqualsIgnoringCase(SplitPath(fullPath).name, fileName_)) {
    return;
  }
  // One save may give several records (a file made anew, then written); by the time they are
  // handed over the save is done, so its version is read once.
  const std::optional<FileVersion> version = FileVersionOf(fullPath);
  if (version && reloaded_ == version) {
    return;
  }
  if (version && IsOwnVersion(*version)) {
    settleTimer_->Stop();  // ours was made from the settled file, and is newer
    ReloadVersion(version);
    return;
  }
  // Another program's version may be an empty or cut moment of its save: looked at again once
  // the timer has run; reloaded when it stayed the same.
  settlingPath_ = fullPath;
  if (!settleTimer_->IsRunning()) {
    settling_ = version;
    unsettledLooks_ = 0;
    settleTimer_->Start();
  }
}

void SettingsReload::OnSettleTimer() {
  const std::optional<FileVersion> version = FileVersionOf(settlingPath_);
  const int lookLimit = static_cast<int>(kWaitLimit / kSettleTime);
  if (version != settling_ && ++unsettledLooks_ < lookLimit) {
    settling_ = version;
    settleTimer_->Start();
    return;
  }
  if (version && reloaded_ == version) {
    return;
  }
  ReloadVersion(version);
}

void SettingsReload::ReloadVersion(const std::optional<FileVersion>& version) {
  if (version) {
    reloaded_ = version;
  }
  ReloadSettings();
}

}  // namespace quillbrook
