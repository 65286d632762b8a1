// hex_file_check.h: tells an Intel HEX file that avrdude flashes whole from one it would not.
#pragma once

#include <string>
#include <string_view>

namespace quillbrook {

struct HexFileCheck {
  enum class Result {
    kNotChecked,  // missing, or not Intel HEX (binary, ELF): the template decides what avrdude
                  // reads
    kComplete,
    kIncomplete,  // refused: cut short, not yet written at all, or read otherwise by avrdude
  };
  // Why a file is refused; kNone unless kIncomplete.
  enum class Problem {
    kNone,
    kEmpty,           // truncated and not yet written
    kNotARecord,      // a line cut short or garbled
    kBadChecksum,     // a whole record whose checksum is wrong
    kNoEndRecord,     // what a half-written file looks like
    kCrLineEnds,      // avrdude reads such a file as its first record alone, and reports success
    kAfterEndRecord,  // avrdude stops at the first end record: the rest would never be flashed
  };
  Result result = Result::kNotChecked;
  int line = 0;  // kIncomplete: the line at fault (1 for an empty file, one past the last line
                 // when the end record is missing)
  Problem problem = Problem::kNone;

  bool operator==(const HexFileCheck&) const = default;
};

// Text that begins with ':' is Intel HEX. It is complete when avrdude would flash all of it: every
// line is a well-formed record (':' and pairs of hexadecimal digits whose byte count fits and whose
// checksum is right), and the first end-of-file record is the last record. Line ends may be LF or
// CRLF, lines may end in blanks and tabs, blank lines are allowed, and one Ctrl-Z (the DOS end of
// file) may end the text: avrdude reads all of these alike. An empty text is a file truncated and
// not yet written: incomplete.
HexFileCheck CheckIntelHexText(std::string_view text);

// The same for a file; kNotChecked when it cannot be read.
HexFileCheck CheckIntelHexFile(const std::string& path);

// Why the file is refused, in the user's words ("HEX file incomplete (line 21: no end record)").
std::string HexFileProblemText(const HexFileCheck& check);

}  // namespace quillbrook
