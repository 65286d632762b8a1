// ini_file.cpp: one profile (INI) file on disk, read anew at every call, each new version written
// whole.
#include "settings/ini_file.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/file_facts.h"
#include "base/path_utf8.h"
#include "settings/ini_encoding.h"
#include "settings/ini_file_io.h"
#include "settings/ini_text.h"

namespace quillbrook {

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::optional<std::string> IniFile::Load() const {
  const std::optional<std::string> bytes = ReadWholeFile(path_);
  if (!bytes) {
    return std::nullopt;
  }
  return DecodeIniBytes(*bytes).text;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key) const {
  const std::optional<std::string> content = Load();
  if (!content) {
    return {};
  }
  return FindIniValue(*content, section, key).value_or(std::string());
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::optional<std::string> content = Load();
  if (!content) {
    return defaultValue;
  }
  const std::optional<std::string> value = FindIniValue(*content, section, key);
  return value ? ParseIniInteger(*value) : defaultValue;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Refuse before opening, so that a refused write does not even create the file.
  if (!IsWritableIniEntry(section, key, value)) {
    return false;
  }
  // A settings file that is a link is written where it leads; the link stays.
  std::error_code error;
  const std::filesystem::path target =
      std::filesystem::weakly_canonical(PathFromUtf8(path_), error);
  if (error) {
    return false;
  }
  const auto withValue =
      [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    const DecodedIni decoded = DecodeIniBytes(current.value_or(std::string()));
    if (!decoded.writable) {
      return std::nullopt;  // writing it back would change what the user wrote
    }
    const std::optional<std::string> updated = SetIniValue(decoded.text, section, key, value);
    if (!updated) {
      return std::nullopt;
    }
    // In the file's own encoding: never 8-bit text into a UTF-16 file.
    return EncodeIniText(*updated, decoded.encoding);
  };
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    switch (ReplaceFileVersion(Utf8FromPath(target), withValue)) {
      case FileReplaced::kDone:
        return true;
      case FileReplaced::kFailed:
        return false;
      case FileReplaced::kChangedMeanwhile:
        break;  // another writer came between the read and the rename: read its version anew
    }
  }
  return false;
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) {
    return false;
  }
  return WriteString(section, key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

std::vector<std::string> IniFile::ListSections() const {
  const std::optional<std::string> content = Load();
  if (!content) {
    return {};
  }
  return ListIniSections(*content);
}

bool IniFile::CreateIfMissing(std::string_view initialText) {
  return CreateFileIfMissing(path_, initialText);
}

}  // namespace quillbrook
