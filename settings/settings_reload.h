// settings_reload.h: takes a hand edit of the settings file over at once, without a restart.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/file_facts.h"
#include "base/one_shot_timer.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

// Watches the directory that holds the settings file (the file a link leads to, when it is one).
// Every new version of the file runs the reload once, however it was saved (in place, truncated
// and written, renamed over it, deleted and made anew) and however many records the save gave;
// the program's own writes included: a reload reads back what was just written and writes nothing
// itself, so it never causes another. A version this process wrote is reloaded at once; one written
// by another program may be its save caught between truncate and write, so it is reloaded once
// the file has stayed the same for kSettleTime on the timers (after kWaitLimit: as it is then).
class SettingsReload {
 public:
  struct Steps {
    std::function<void()> loadTypeList;
    std::function<void()> rescanPorts;
    std::function<void()> loadHexPath;
  };
  using WatcherFactory =
      std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)>;

  SettingsReload(const WatcherFactory& createWatcher, TimerFactory& timers,
                 std::string settingsPath, Steps steps);

  // Started once, as the last step of the start-up; never restarted. False when the directory
  // cannot be watched: the program then simply does not follow hand edits.
  bool StartSettingsWatch();
  void ReloadSettings();

 private:
  void OnChange(int action, const std::string& fullPath);
  void OnSettleTimer();
  void ReloadVersion(const std::optional<FileVersion>& version);

  std::string directory_;
  std::string fileName_;
  std::optional<FileVersion> reloaded_;  // the version the last reload read
  // Another program's save waiting to settle: the name it was reported under, the version seen at
  // the last look and how many looks it has stayed unsettled for.
  std::string settlingPath_;
  std::optional<FileVersion> settling_;
  int unsettledLooks_ = 0;
  std::unique_ptr<OneShotTimer> settleTimer_;
  Steps steps_;
  std::unique_ptr<DirectoryWatcher> watcher_;
};

}  // namespace quillbrook
