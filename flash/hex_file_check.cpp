// hex_file_check.cpp: tells an Intel HEX file that avrdude flashes whole from one it would not.
#include "flash/hex_file_check.h"

#include <optional>
#include <vector>

#include "base/file_facts.h"

namespace quillbrook {

namespace {

using Problem = HexFileCheck::Problem;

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
constexpr char kDosEndOfFile = '\x1a';

struct Record {
  int type = 0;
  Problem problem = Problem::kNone;
};

// The record on one line, its line end and trailing blanks taken off.
Record ReadRecord(std::string_view line) {
  // ':' count(1) address(2) type(1) data(count) checksum(1), each byte as two digits.
  if (line.size() < 11 || line.front() != ':' || line.size() % 2 == 0) {
    return {0, Problem::kNotARecord};
  }
  std::vector<int> bytes;
  bytes.reserve(line.size() / 2);
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
    const std::optional<int> high = HexDigit(line[i]);
    const std::optional<int> low = HexDigit(line[i + 1]);
    if (!high || !low) {
      return {0, Problem::kNotARecord};
    }
    bytes.push_back(*high * 16 + *low);
  }
  if (static_cast<std::size_t>(bytes[0]) + 5 != bytes.size()) {
    return {0, Problem::kNotARecord};
  }
  int sum = 0;
  for (const int byte : bytes) {
    sum += byte;
  }
  if (sum % 256 != 0) {
    return {0, Problem::kBadChecksum};
  }
  return {bytes[3], Problem::kNone};
}

HexFileCheck Refused(int line, Problem problem) {
  return {HexFileCheck::Result::kIncomplete, line, problem};
}

}  // namespace

HexFileCheck CheckIntelHexText(std::string_view text) {
  if (text.empty()) {
    return Refused(1, Problem::kEmpty);
  }
  if (text.front() != ':') {
    return {};
  }
  if (text.back() == kDosEndOfFile) {
    text.remove_suffix(1);
  }
  int lineNumber = 0;
  bool ended = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.find('\r') != std::string_view::npos) {
      return Refused(lineNumber, Problem::kCrLineEnds);
    }
    const std::size_t last = line.find_last_not_of(" \t");
    line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (line.empty()) {
      continue;
    }
    if (ended) {
      return Refused(lineNumber, Problem::kAfterEndRecord);
    }
    const Record record = ReadRecord(line);
    if (record.problem != Problem::kNone) {
      return Refused(lineNumber, record.problem);
    }
    ended = record.type == kEndOfFileRecord;
  }
  if (!ended) {
    return Refused(lineNumber + 1, Problem::kNoEndRecord);
  }
  return {HexFileCheck::Result::kComplete, 0, Problem::kNone};
}

HexFileCheck CheckIntelHexFile(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) {
    return {};
  }
  return CheckIntelHexText(*text);
}

std::string HexFileProblemText(const HexFileCheck& check) {
  const std::string line = "line " + std::to_string(check.line);
  switch (check.problem) {
    case Problem::kNone:
      return {};
    case Problem::kEmpty:
      return "HEX file empty";
    case Problem::kNotARecord:
      return "HEX file incomplete (" + line + ": not a whole record)";
    case Problem::kNoEndRecord:
      return "HEX file incomplete (" + line + ": no end record)";
    case Problem::kBadChecksum:
      return "HEX file damaged (" + line + ": wrong checksum)";
    case Problem::kCrLineEnds:
      return "HEX file unusable (" + line +
             ": lines end in CR alone - avrdude would read only the first record)";
    case Problem::kAfterEndRecord:
      return "HEX file unusable (" + line +
             ": records after the end record - avrdude would flash only the part before it)";
  }
  return {};
}

}  // namespace quillbrook
