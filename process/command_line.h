// command_line.h: a program's arguments as the one command line Windows hands a program, and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// Splits a command line into words by the rules of the Windows C runtime, so that a line
// written for Windows means the same everywhere and nothing in it is ever seen by a shell:
// - spaces and tabs outside double quotes separate words;
// - a double quote switches quoting on or off and is removed; "" makes an empty word;
// - inside quotes, two double quotes in a row are one literal quote and quoting goes on;
// - backslashes are literal except before a double quote: 2n backslashes and a quote give n
//   backslashes and switch quoting, 2n+1 backslashes and a quote give n backslashes and a quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The words as one command line that SplitCommandLine, like the Windows C runtime, splits back into
// exactly these words: how a program started on Windows receives its arguments unchanged. A word is
// quoted only when it is empty or holds a blank or a quote; inside quotes, a quote and the
// backslashes before it or before the closing quote are escaped. Words must not hold a NUL, which
// no command line can carry.
std::string JoinCommandLine(const std::vector<std::string>& words);

// The same words, each with whether a quote took part in it (so "" is a word and a bare blank
// is none).
struct CommandLineWord {
  std::string text;
  bool quoted = false;
};
std::vector<CommandLineWord> SplitCommandLineWords(std::string_view commandLine);

}  // namespace quillbrook
