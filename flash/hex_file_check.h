// hex_file_check.h: tells a complete Intel HEX file from one still being written.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

struct HexFileCheck {
  enum class Result {
    kNotChecked,  // missing, or not Intel HEX (binary, ELF): the template decides what avrdude
                  // reads
    kComplete,
    kIncomplete,  // cut short, or not yet written at all
  };
  Result result = Result::kNotChecked;
  int line = 0;  // kIncomplete: the first line that is not a whole record (1 for an empty file)

  bool operator==(const HexFileCheck&) const = default;
};

// Text that begins with ':' is Intel HEX. It is complete when every line is a well-formed record
// (':' and pairs of hexadecimal digits whose byte count fits and whose checksum is right) and the
// last record is the end-of-file record; blank lines and line ends of either kind are allowed. An
// empty text is a file truncated and not yet written: incomplete.
HexFileCheck CheckIntelHexText(std::string_view text);

// The same for a file; kNotChecked when it cannot be read.
HexFileCheck CheckIntelHexFile(const std::string& path);

}  // namespace quillbrook
