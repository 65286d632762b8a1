// record_file.h: where the fakes started by the launch tests record how they were started, on
// every platform.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace quillbrook::testing {

// The environment variable naming the directory the fakes record into.
inline constexpr const char* kRecordDirVariable = "FAKE_AVRDUDE_RECORD_DIR";

// Writes `content` to `path` so that it appears whole: written aside, then renamed. A path, not a
// string, so that a directory of any name works on Windows too.
inline bool WriteWhole(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

}  // namespace quillbrook::testing
