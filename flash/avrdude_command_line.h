// avrdude_command_line.h: avrdude's command line, built as one string and split into program
// arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// The bare name avrdude is started by; the lookup turns it into a full path.
inline constexpr std::string_view kAvrdudeProgramName = "avrdude";

// Splits a command line into words by the rules of the Windows C runtime, so that a template
// written for Windows means the same here and nothing in it is ever seen by a shell:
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

// The line without its leading and trailing characters of code 0 to 32.
std::string_view StripCommandLine(std::string_view line);

enum class CommandLineForm {
  kAsBuilt,   // the run without log takes the line as it is
  kStripped,  // the run with log strips it (StripCommandLine) first
};

// avrdude's arguments from a board type's template: the template is split into words first (the
// log mode strips it before), then %1, %2 and %% are expanded inside each word
// (ExpandParamTemplate), so that each value lands inside its word whole: nothing in a port name
// or a HEX path (quotes, backslashes, blanks) can end a word or add an option. A word that only
// held an unquoted value that is empty is dropped, as the blank it leaves would be.
std::vector<std::string> AvrdudeArguments(std::string_view paramTemplate, std::string_view port,
                                          std::string_view hexPath, CommandLineForm form);

}  // namespace quillbrook
