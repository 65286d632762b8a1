// files_present.h: the files a directory holds, as the change records a watcher gives for them. A
// watcher whose directory came back (created, moved back, found again) cannot know which of its
// files were written meanwhile, so it reports each one as changed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "watch/directory_watcher.h"

namespace quillbrook {

// One kFileModified record per regular file directly in directory (links followed), named as
// reported + the file's name. Nothing for a directory that cannot be read; a file that goes while
// it is listed is left out.
std::vector<ChangeRecord> FilesPresent(const std::filesystem::path& directory,
                                       const std::string& reported);

}  // namespace quillbrook
