// hex_file_check.cpp: tells a complete Intel HEX file from one still being written.
#include "flash/hex_file_check.h"

#include <optional>
#include <vector>

#include "base/file_facts.h"

namespace quillbrook {

namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return std::nullopt;
}

constexpr int kEndOfFileRecord = 1;

// The record's type when the line is one whole record; nullopt otherwise.
std::optional<int> RecordType(std::string_view line) {
  // ':' count(1) address(2) type(1) data(count) checksum(1), each byte as two digits.
  if (line.size() < 11 || line.front() != ':' || line.size() % 2 == 0) {
    return std::nullopt;
  }
  std::vector<int> bytes;
  bytes.reserve(line.size() / 2);
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
    const std::optional<int> high = HexDigit(line[i]);
    const std::optional<int> low = HexDigit(line[i + 1]);
    if (!high || !low) {
      return std::nullopt;
    }
    bytes.push_back(*high * 16 + *low);
  }
  if (static_cast<std::size_t>(bytes[0]) + 5 != bytes.size()) {
    return std::nullopt;
  }
  int sum = 0;
  for (const int byte : bytes) {
    sum += byte;
  }
  if (sum % 256 != 0) {
    return std::nullopt;
  }
  return bytes[3];
}

}  // namespace

HexFileCheck CheckIntelHexText(std::string_view text) {
  if (text.empty()) {
    return {HexFileCheck::Result::kIncomplete, 1};
  }
  if (text.front() != ':') {
    return {};
  }
  int lineNumber = 0;
  bool ended = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool lastLine = end == std::string_view::npos;
    if (lastLine) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty()) {
      continue;
    }
    const std::optional<int> type = RecordType(line);
    if (!type || ended) {
      // A record after the end-of-file record means the file is being written anew over it.
      return {HexFileCheck::Result::kIncomplete, lineNumber};
    }
    ended = *type == kEndOfFileRecord;
  }
  if (!ended) {
    return {HexFileCheck::Result::kIncomplete, lineNumber + 1};
  }
  return {HexFileCheck::Result::kComplete, 0};
}

HexFileCheck CheckIntelHexFile(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) {
    return {};
  }
  return CheckIntelHexText(*text);
}

}  // namespace quillbrook
