// modification_times_linux.cpp: the last modification time seen of each file of a watched
// directory, which tells a touch from a change of permissions or owner.
#include "watch/modification_times_linux.h"

#include <sys/stat.h>

#include <utility>

namespace quillbrook {

void ModificationTimes::NoteWrite(const std::string& name) {
  Remember(name, look_(name));
}

bool ModificationTimes::NoteAttributeChange(const std::string& name) {
  const std::optional<FileTimes> times = look_(name);
  if (!times) {
    lastSeen_.erase(name);
    return false;
  }
  const auto seen = lastSeen_.find(name);
  const bool moved = seen != lastSeen_.end() ? seen->second != times->modifiedNs
                                             : times->modifiedNs == times->changedNs;
  Remember(name, times);
  return moved;
}

void ModificationTimes::Remember(const std::string& name, const std::optional<FileTimes>& times) {
  if (!times) {
    lastSeen_.erase(name);
    return;
  }
  if (lastSeen_.size() >= kMaxRemembered && lastSeen_.count(name) == 0) {
    lastSeen_.clear();
  }
  lastSeen_[name] = times->modifiedNs;
}

ModificationTimes::Look TimesIn(std::string directory) {
  return [directory = std::move(directory)](const std::string& name) -> std::optional<FileTimes> {
    struct stat info {};
    if (::stat((directory + name).c_str(), &info) != 0) {
      return std::nullopt;
    }
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    return FileTimes{info.st_mtim.tv_sec * kNsPerSecond + info.st_mtim.tv_nsec,
                     info.st_ctim.tv_sec * kNsPerSecond + info.st_ctim.tv_nsec};
  };
}

}  // namespace quillbrook
