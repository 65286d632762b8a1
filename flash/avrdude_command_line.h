// avrdude_command_line.h: avrdude's command line, built as one string and split into program
// arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process/command_line.h"

namespace quillbrook {

// The bare name avrdude is started by; the lookup turns it into a full path.
inline constexpr std::string_view kAvrdudeProgramName = "avrdude";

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
