// ini_file_io.h: what the settings file asks of the platform's file system beside whole-file reads
// (base/file_facts.h): replacement of one version by the next without mixing with another writer,
// and creation without overwriting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

enum class FileReplaced { kDone, kFailed, kChangedMeanwhile };

// The next version of a file from its current bytes (nullopt when it is missing); nullopt refuses
// the update, and the file stays as it is.
using NextVersion = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

// One attempt at replacing the file at `path` (a path without links) by the version `next` makes
// of it. Writers of this program take turns on an advisory lock of the file. The new version is
// written into a file of its own beside the old one, flushed, given the old one's mode (a new
// file: 0666 less the umask) and, where allowed, its owner, and renamed over it, but only while
// the file is still the version that was read: kChangedMeanwhile when another writer came between,
// so that the caller reads that version anew. Missing directories are created. On kFailed and
// kChangedMeanwhile the file is as it was.
FileReplaced ReplaceFileVersion(const std::string& path, const NextVersion& next);

// Creates the file with these bytes when nothing exists at its path (nor appears meanwhile), and
// its missing directories. True when a regular file is there afterwards.
bool CreateFileIfMissing(const std::string& path, std::string_view bytes);

}  // namespace quillbrook
