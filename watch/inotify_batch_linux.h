// inotify_batch_linux.h: turns the bytes of one read of an inotify descriptor into one batch of
// change records.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "watch/directory_watcher.h"
#include "watch/modification_times_linux.h"

namespace quillbrook {

// The watches of one descriptor: the directory itself, while it exists, and the directories on
// the way to it, each watched for its one entry on that way.
struct InotifyWatches {
  int directory = -1;
  std::map<int, std::string> ancestors;  // watch → the name of its entry on the way
};

struct InotifyBatch {
  std::vector<ChangeRecord> records;
  // The directory's own watch ended (removed, moved away, unmounted): it is to be found again.
  bool watchEnded = false;
  // An entry on the way to the directory was created, removed or renamed, or an ancestor's watch
  // ended: the path may lead elsewhere now.
  bool pathChanged = false;
};

// Decodes the events of a descriptor holding `watches`, for the directory `directory` (which
// ends in '/'). Every way of writing a file directly in the directory gives kFileModified with the
// file's full path: a write (IN_MODIFY), a file created (IN_CREATE), a file renamed onto a name
// (IN_MOVED_TO), and its modification time set without a write (IN_ATTRIB that `times` takes for a
// touch); a file renamed away or deleted, its permissions or owner changed, or a subdirectory give
// nothing. A queue overflow gives one kChangesLost record with the directory as its full path. The
// directory's events after the end of its watch are dropped: a directory moved away no longer lies
// at the path the records would name. A truncated event at the end is ignored.
InotifyBatch DecodeInotifyBatch(std::span<const std::byte> bytes, const std::string& directory,
                                const InotifyWatches& watches, ModificationTimes& times);

}  // namespace quillbrook
