// path_text.cpp: the rules of path text every folder shares.
#include "base/path_text.h"

#include "base/ascii_case.h"

namespace quillbrook {
namespace {

bool IsSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "C:" at the start of a Windows path.
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// The separator a Windows path is split with and extended with: the one it was written with.
char WindowsSeparatorOf(std::string_view path) {
  return path.find('/') != std::string_view::npos ? '/' : '\\';
}

}  // namespace

PathParts SplitPath(std::string_view path, PathStyle style) {
  if (path.empty()) {
    return {};
  }
  const char separator = style == PathStyle::kPosix ? '/' : WindowsSeparatorOf(path);
  const std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) {
    if (style == PathStyle::kWindows && HasDrive(path)) {
      return {std::string(path.substr(0, 2)), std::string(path.substr(2))};
    }
    return {std::string(".") + separator, std::string(path)};
  }
  return {std::string(path.substr(0, last + 1)), std::string(path.substr(last + 1))};
}

bool IsAbsolutePath(std::string_view path, PathStyle style) {
  if (style == PathStyle::kPosix) {
    return !path.empty() && path.front() == '/';
  }
  if (HasDrive(path)) {
    return path.size() >= 3 && IsSeparator(path[2], style);
  }
  return path.size() >= 2 && IsSeparator(path[0], style) && IsSeparator(path[1], style);
}

std::string WithTrailingSeparator(std::string_view directory, PathStyle style) {
  std::string result(directory);
  if (result.empty() || IsSeparator(result.back(), style)) {
    return result;
  }
  result += style == PathStyle::kPosix ? '/' : WindowsSeparatorOf(directory);
  return result;
}

bool SameFileName(std::string_view a, std::string_view b, PathStyle style) {
  return style == PathStyle::kWindows ? EqualsIgnoringCase(a, b) : a == b;
}

std::string JoinPath(std::string_view directory, std::string_view name, PathStyle style) {
  const char separator = style == PathStyle::kPosix ? '/' : WindowsSeparatorOf(directory);
  while (!directory.empty() && IsSeparator(directory.back(), style)) {
    directory.remove_suffix(1);
  }
  std::string joined(directory);
  joined += separator;
  joined += name;
  return joined;
}

}  // namespace quillbrook
