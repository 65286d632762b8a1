// path_utf8.h: the program's UTF-8 path text as a std::filesystem path and back. On Windows a path
// built from a plain std::string is read in the system's code page, which would turn a name with
// an accent into another name; these take and give UTF-8 on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillbrook {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace quillbrook
