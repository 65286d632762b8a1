// program_options.h: reads the command line: the information box, help, version, Qt's own options.
#pragma once

#include <string>
#include <vector>

namespace quillbrook {

// True when the first argument, after removal of one pair of enclosing double quotes, is exactly
// "/ih". Every other argument, later arguments and an empty command line mean a normal start.
bool AsksForInfoBox(int argc, const char* const* argv);

struct CommandLineRequest {
  enum class Kind {
    kStart,    // the panel; arguments that are no option are left alone
    kInfoBox,  // "/ih" first
    kHelp,     // --help
    kVersion,  // --version
  };
  Kind kind = Kind::kStart;
  // Arguments of a start that look like options neither ours nor Qt's, in their order: the panel
  // starts all the same, and the user is told that they meant nothing.
  std::vector<std::string> ignoredOptions;
  // -platform was given: the user chose Qt's window system.
  bool choosesPlatform = false;

  bool operator==(const CommandLineRequest&) const = default;
};

// What the command line asks for, read before Qt starts, so that --help and --version answer
// without a display. Only --help and --version ask for something else than the panel ("--" ends
// the options); Qt's own single-dash options (-platform xcb, -style=fusion, -reverse, ...) are left
// for Qt, with their values; any other argument starts the panel, as the program always did. The
// first request found counts; "/ih" counts only as the first argument.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// The text of --help; `program` is the name the program was started as.
std::string UsageText(const std::string& program);

// The line that tells the user an option meant nothing, ending in a newline.
std::string IgnoredOptionLine(const std::string& program, const std::string& option);

}  // namespace quillbrook
