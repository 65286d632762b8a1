// files_present.cpp: a directory's files as change records, through std::filesystem on every
// platform.
#include "watch/files_present.h"

#include <system_error>

#include "base/path_utf8.h"

namespace quillbrook {

std::vector<ChangeRecord> FilesPresent(const std::filesystem::path& directory,
                                       const std::string& reported) {
  std::vector<ChangeRecord> records;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) {
      records.push_back({kFileModified, reported + Utf8FromPath(entry->path().filename())});
    }
  }
  return records;
}

}  // namespace quillbrook
