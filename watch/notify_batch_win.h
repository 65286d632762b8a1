// notify_batch_win.h: the records of one completed ReadDirectoryChangesW read, each as its action
// and its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillbrook {

struct NotifyEntry {
  std::uint32_t action = 0;  // a FILE_ACTION_* code
  std::wstring name;         // relative to the directory read, as the system spelled it

  bool operator==(const NotifyEntry&) const = default;
};

// Decodes the FILE_NOTIFY_INFORMATION chain that a read wrote into the first bytes.size() bytes of
// its buffer, in order. The chain is the system's, but a read of a remote directory passes on what
// the server sent, so a record reaching past the end, or a link that would not move forward within
// the bytes, ends the decoding there instead of being trusted.
std::vector<NotifyEntry> DecodeNotifyBatch(std::span<const std::byte> bytes);

}  // namespace quillbrook
