// ini_file.h: one profile (INI) file on disk, read anew at every call, each new version written
// whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// Reads and writes one key at a time in the file at a path, with the format of ini_text.h.
// Nothing is cached: every call opens the file, so a change made by anyone else is seen by the next
// call. A missing or unreadable file reads as empty.
//
// A write never mixes with another writer's: it reads the file, writes the new version into a file
// of its own beside it, flushes that and renames it over the file, but only if the file is still
// the version it read; otherwise it reads the newer version and starts again (a few times). The
// file on disk is always one whole version, and nothing another writer put in is lost, lines
// appended without any lock included. Writers of this program take turns on an advisory lock
// meanwhile, waited for at most 2 s: past that the write fails and changes nothing. A version just
// written by another program (an editor between its truncate and its write) is waited out first.
// A file the user may not write is not written. The file's mode and owner are kept; where a rename
// would change the owner, split the file's hard links or cannot be made in its directory, the file
// is written in place. A link is written through to the file it names and stays a link. A file
// saved with a UTF-8 byte-order mark or in UTF-16 is read as text and written back the same way.
class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  // The value of (section, key) by the read rules; "" when the file, section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key) const;
  // The number at the start of the value; defaultValue when the file, section or key is missing.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  // Sets (section, key) to value. Creates the file (mode 0666 less the umask) when it is missing,
  // and its missing directories. False when the entry is refused (see IsWritableIniEntry) or the
  // file cannot be read or written (read-only, a full disk, a lock held too long); the file is
  // then left as it was.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Writes the value as decimal text, with a '-' when negative.
  bool WriteInteger(std::string_view section, std::string_view key, int value);

  // The section names in file order (see ListIniSections); empty when the file is missing.
  std::vector<std::string> ListSections() const;

  // Creates the file with this text when nothing exists at its path; an existing file is left as it
  // is. True when a regular file is there afterwards.
  bool CreateIfMissing(std::string_view initialText);

 private:
  // The whole file as text, or nullopt when it is missing, unreadable or not a regular file.
  std::optional<std::string> Load() const;

  static constexpr int kWriteAttempts = 8;

  std::string path_;
};

}  // namespace quillbrook
