// inotify_batch_linux.cpp: turns the bytes of one read of an inotify descriptor into one batch of
// change records.
#include "watch/inotify_batch_linux.h"

#include <sys/inotify.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillbrook {

InotifyBatch DecodeInotifyBatch(std::span<const std::byte> bytes, const std::string& directory,
                                const InotifyWatches& watches, ModificationTimes& times) {
  constexpr std::uint32_t kEnded = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
  constexpr std::uint32_t kWritten = IN_MODIFY | IN_CREATE | IN_MOVED_TO;
  constexpr std::uint32_t kEntryChanged = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  InotifyBatch batch;
  std::size_t offset = 0;
  while (bytes.size() - offset >= sizeof(inotify_event)) {
    // Copied out rather than cast in place: the buffer owes the struct no alignment.
    inotify_event event;
    std::memcpy(&event, bytes.data() + offset, sizeof event);
    const std::size_t nameOffset = offset + sizeof event;
    if (event.len > bytes.size() - nameOffset) {
      break;
    }
    // The kernel pads the name with zero bytes up to len.
    const auto* nameBytes = reinterpret_cast<const char*>(bytes.data() + nameOffset);
    const std::string_view name(nameBytes, ::strnlen(nameBytes, event.len));
    offset = nameOffset + event.len;

    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      batch.records.push_back({kChangesLost, directory});
      continue;
    }
    if (const auto ancestor = watches.ancestors.find(event.wd);
        ancestor != watches.ancestors.end()) {
      if ((event.mask & kEnded) != 0 ||
          ((event.mask & kEntryChanged) != 0 && name == ancestor->second)) {
        batch.pathChanged = true;
      }
      continue;
    }
    if (event.wd != watches.directory || batch.watchEnded) {
      continue;  // a watch given up already, or the directory's after its end
    }
    if ((event.mask & kEnded) != 0) {
      batch.watchEnded = true;
      continue;
    }
    if ((event.mask & IN_ISDIR) != 0 || name.empty()) {
      continue;
    }
    const std::string file(name);
    if ((event.mask & kWritten) != 0) {
      times.NoteWrite(file);
      batch.records.push_back({kFileModified, directory + file});
    } else if ((event.mask & IN_ATTRIB) != 0 && times.NoteAttributeChange(file)) {
      batch.records.push_back({kFileModified, directory + file});
    }
  }
  return batch;
}

}  // namespace quillbrook
