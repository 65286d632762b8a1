// file_facts.h: what the program reads of a file as a whole: its bytes, and what tells one version
// of it from the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillbrook {

// The file's bytes; nullopt when it is missing, unreadable or not a regular file. A FIFO or a
// device at the path is refused without waiting for a writer.
std::optional<std::string> ReadWholeFile(const std::string& path);

// What the system says identifies one version of a file: which file it is (its volume and its
// number there), its size and its last write. Two reads that give the same version saw the same
// bytes, save for a writer that kept size and time, which no editor or compiler does.
struct FileVersion {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t lastWriteNs = 0;

  bool operator==(const FileVersion&) const = default;
};

// The version of the file at path (links followed); nullopt when there is none to read.
std::optional<FileVersion> FileVersionOf(const std::string& path);

}  // namespace quillbrook
