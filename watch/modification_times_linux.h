// modification_times_linux.h: the last modification time seen of each file of a watched
// directory, which tells a touch from a change of permissions or owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillbrook {

// A file's last write (st_mtim) and its last change of any kind (st_ctim), in nanoseconds.
struct FileTimes {
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
};

// inotify reports a touch (times set, as make-driven tools ask for a step to be redone) and a
// chmod or chown alike, as IN_ATTRIB; only the modification time tells them apart. The time of
// each file is remembered as last seen, at its writes and its attribute changes. A file not seen
// since the watch began has nothing to compare with: its change counts when it left the
// modification time equal to the change time, which is what setting the time to now does, and what
// a change of permissions or owner (which moves the change time alone) never does.
class ModificationTimes {
 public:
  // The times of a file by its name; nullopt when it is gone.
  using Look = std::function<std::optional<FileTimes>(const std::string& name)>;

  // Beyond this many files the memory starts afresh, so that a directory where names come and go
  // (temporary files of a build) does not make it grow without end.
  static constexpr std::size_t kMaxRemembered = 4096;

  explicit ModificationTimes(Look look) : look_(std::move(look)) {}

  // A write of `name`: its time as it is now becomes the one last seen.
  void NoteWrite(const std::string& name);
  // An attribute change of `name`: true when it moved the modification time, which then becomes
  // the one last seen.
  bool NoteAttributeChange(const std::string& name);
  // Forgets every time: the directory may have been replaced by another.
  void Clear() { lastSeen_.clear(); }

 private:
  void Remember(const std::string& name, const std::optional<FileTimes>& times);

  Look look_;
  std::unordered_map<std::string, std::int64_t> lastSeen_;
};

// Looks at the files of `directory` (ending in '/') with stat(2), links followed.
ModificationTimes::Look TimesIn(std::string directory);

}  // namespace quillbrook
