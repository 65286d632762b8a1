// ini_file_io.h: what the settings file asks of the platform's file system beside whole-file reads
// (base/file_facts.h): replacement of one version by the next without mixing with another writer,
// and creation without overwriting.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/write_waits.h"

namespace quillbrook {

enum class FileReplaced { kDone, kFailed, kChangedMeanwhile };

// The next version of a file from its current bytes (nullopt when it is missing); nullopt refuses
// the update, and the file stays as it is.
using NextVersion = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

// One attempt at replacing the file at `path` (a path without links) by the version `next` makes
// of it. A file the user may not write (by its own permission) is never written: kFailed. Writers
// of this program take turns on an advisory lock of the file, waited for at most kWaitLimit on
// `clock` (past that: kFailed, nothing written). A version younger than kSettleTime, not written
// by this process, may be another program's save under way: it is read once the file has been
// quiet that long (at most kWaitLimit).
//
// The new version is written into a file of its own beside the old one, flushed, given the old
// one's mode (a new file: 0666 less the umask) and owner, and renamed over it, but only while the
// file is still the version that was read: kChangedMeanwhile when another writer replaced it, so
// that the caller reads that version anew. What a writer without the lock appended meanwhile, also
// in the moment before the rename, is read from the replaced version and the write made again with
// it. Where a rename cannot be made or would break something (a directory the user may not write,
// a file with other hard links, an owner or group that cannot be kept), the new version is written
// in place, under the lock and after the same check. Missing directories are created. On kFailed
// and kChangedMeanwhile the file is as it was.
FileReplaced ReplaceFileVersion(const std::string& path, const NextVersion& next,
                                WaitClock& clock = SteadyWaitClock());

// Creates the file with these bytes when nothing exists at its path (nor appears meanwhile), and
// its missing directories. True when a regular file is there afterwards.
bool CreateFileIfMissing(const std::string& path, std::string_view bytes);

}  // namespace quillbrook
