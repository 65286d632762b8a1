// path_text.h: the rules of path text every folder shares: where a path splits into its directory
// and its name, what makes it absolute, and how a name is put into a directory. Text only: nothing
// here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

// Linux separates with '/' alone (a backslash is an ordinary character of a file name there);
// Windows takes '/' and '\' and knows drive letters. Both rule sets are always built, so that each
// is tested on every platform; the program uses its own platform's.
enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

struct PathParts {
  std::string directory;  // ends in its separator, or empty
  std::string name;       // never holds the separator

  bool operator==(const PathParts&) const = default;
};

// The directory part is the text up to and including the last separator, the name part the text
// after it (empty when the text ends in the separator). An empty text gives two empty parts; an
// empty directory part means there is nothing to watch.
//
// The separator is '/' for kPosix. For kWindows it is '/' when the text holds one anywhere, and
// '\' otherwise, so a path keeps the one separator it was written with and directory + name splits
// back into the same name.
//
// A text without a separator names a file in the current directory, which is where the file system
// resolves it for anyone who opens it, so its directory part is "./" (".\" for kWindows). On
// Windows a drive-relative name ("C:blink.hex") keeps its drive as the directory part ("C:").
PathParts SplitPath(std::string_view path, PathStyle style = kNativePathStyle);

// Whether the path names the same file from every current directory: "/..." for kPosix; for
// kWindows a drive with its root ("C:\...", "C:/...") or a network or device path ("\\server\...",
// "//server/...", "\\.\COM3"). "\fw" (the current drive's root) and "C:fw" (the drive's current
// directory) are not.
bool IsAbsolutePath(std::string_view path, PathStyle style = kNativePathStyle);

// The directory with one separator at its end: "dir" and "dir/" give "dir/"; "" stays "" (which is
// no directory, not the root). kWindows keeps a separator the text already ends in and otherwise
// adds '/' when the text holds '/', else '\'.
std::string WithTrailingSeparator(std::string_view directory, PathStyle style = kNativePathStyle);

// Whether two names in one directory name the same file: Linux tells letter case apart, Windows
// does not (for the letters A to Z; names with other letters are compared as written).
bool SameFileName(std::string_view a, std::string_view b, PathStyle style = kNativePathStyle);

// `name` inside `directory`: "dir", "dir/" and "dir//" all give "dir/name", and the root stays the
// root ("/" gives "/name").
std::string JoinPath(std::string_view directory, std::string_view name,
                     PathStyle style = kNativePathStyle);

}  // namespace quillbrook
