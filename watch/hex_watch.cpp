// hex_watch.cpp: watches the directory of the HEX file and tells when that file is written.
#include "watch/hex_watch.h"

#include <utility>

#include "base/path_text.h"

namespace quillbrook {

HexWatch::HexWatch(WatcherFactory createWatcher, std::function<void()> hexChanged)
    : createWatcher_(std::move(createWatcher)), hexChanged_(std::move(hexChanged)) {}

bool HexWatch::RestartHexWatch(std::string_view path) {
  PathParts parts = SplitPath(path);
  if (parts.directory.empty()) {
    hexDirectory_.clear();
    hexName_ = std::move(parts.name);
    Stop();
    return false;
  }
  if (watching_ && watcher_ && parts.directory == hexDirectory_) {
    hexName_ = std::move(parts.name);
    return true;
  }
  // The new watch is in place before the old one ends: a write in between reaches one of them.
  std::unique_ptr<DirectoryWatcher> next = createWatcher_(
      [this](int action, const std::string& fullPath) { OnChange(action, fullPath); });
  hexDirectory_ = std::move(parts.directory);
  hexName_ = std::move(parts.name);
  watching_ = next->Start(hexDirectory_);
  std::swap(watcher_, next);
  next.reset();
  return watching_;
}

void HexWatch::Stop() {
  watching_ = false;
  if (watcher_) {
    watcher_->Stop();
  }
}

void HexWatch::OnChange(int action, const std::string& fullPath) {
  if (action != kFileModified || hexName_.empty()) {
    return;
  }
  // A record of the watch just replaced names another directory.
  const PathParts parts = SplitPath(fullPath);
  if (SameFileName(parts.name, hexName_) && parts.directory == hexDirectory_ && hexChanged_) {
    hexChanged_();
  }
}

}  // namespace quillbrook
