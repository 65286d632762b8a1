// notify_batch_win.cpp: the records of one completed ReadDirectoryChangesW read, each as its action
// and its name.
#include "watch/notify_batch_win.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace quillbrook {

std::vector<NotifyEntry> DecodeNotifyBatch(std::span<const std::byte> bytes) {
  constexpr std::size_t kHeader = offsetof(FILE_NOTIFY_INFORMATION, FileName);
  std::vector<NotifyEntry> entries;
  std::size_t offset = 0;
  while (bytes.size() - offset >= kHeader) {
    // Copied out rather than cast in place: a remote server's links owe the struct no alignment.
    FILE_NOTIFY_INFORMATION header;
    std::memcpy(&header, bytes.data() + offset, kHeader);
    const std::size_t nameBytes = header.FileNameLength;
    if (nameBytes > bytes.size() - offset - kHeader) {
      break;
    }
    std::wstring name(nameBytes / sizeof(WCHAR), L'\0');
    std::memcpy(name.data(), bytes.data() + offset + kHeader, name.size() * sizeof(WCHAR));
    entries.push_back({header.Action, std::move(name)});
    if (header.NextEntryOffset == 0 || header.NextEntryOffset > bytes.size() - offset) {
      break;
    }
    offset += header.NextEntryOffset;
  }
  return entries;
}

}  // namespace quillbrook
