// hex_watch.h: watches the directory of the HEX file and tells when that file is written.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/main_thread.h"
#include "watch/directory_watcher.h"

namespace quillbrook {

// Holds the directory and the name of the last HEX path and raises hexChanged, on the main thread,
// once for every modification record of exactly that name in that directory (letter case counts);
// every way of writing the file (in place, anew, renamed onto the name) is one.
class HexWatch {
 public:
  using WatcherFactory =
      std::function<std::unique_ptr<DirectoryWatcher>(DirectoryWatcher::ChangeHandler)>;

  // Watches through the watchers that createWatcher returns, one per directory.
  HexWatch(WatcherFactory createWatcher, std::function<void()> hexChanged);

  HexWatch(const HexWatch&) = delete;
  HexWatch& operator=(const HexWatch&) = delete;

  // Takes path as the HEX path and watches its directory (see SplitPath). The path is not checked
  // otherwise. A watch already running on that directory is kept, with what it has queued: only the
  // name changes, so no write is lost to a restart. A watch on another directory is started before
  // the old one ends, so every write to the new directory after this returns is seen. An empty
  // path only stops the watch. True when the directory is being watched (or waited for).
  bool RestartHexWatch(std::string_view path);
  void Stop();

  const std::string& hexDirectory() const { return hexDirectory_; }
  const std::string& hexName() const { return hexName_; }

 private:
  void OnChange(int action, const std::string& fullPath);

  WatcherFactory createWatcher_;
  std::function<void()> hexChanged_;
  std::string hexDirectory_;
  std::string hexName_;
  bool watching_ = false;
  // Last, so that it is destroyed, and the watch stopped, before the state its handler reads.
  std::unique_ptr<DirectoryWatcher> watcher_;
};

}  // namespace quillbrook
