// avrdude_command_line.cpp: avrdude's arguments from a board type's template, and the stripped
// line.
#include "flash/avrdude_command_line.h"

#include "flash/param_template.h"

namespace quillbrook {

std::string_view StripCommandLine(std::string_view line) {
  const auto isStripped = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!line.empty() && isStripped(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && isStripped(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

std::vector<std::string> AvrdudeArguments(std::string_view paramTemplate, std::string_view port,
                                          std::string_view hexPath, CommandLineForm form) {
  if (form == CommandLineForm::kStripped) {
    // The console line "avrdude <arguments>" is stripped at both ends; its start is the program's
    // name, so only the template's end can lose anything.
    while (!paramTemplate.empty() && static_cast<unsigned char>(paramTemplate.back()) <= 32) {
      paramTemplate.remove_suffix(1);
    }
  }
  std::vector<std::string> arguments;
  for (const CommandLineWord& word : SplitCommandLineWords(paramTemplate)) {
    std::string expanded = ExpandParamTemplate(word.text, port, hexPath);
    if (expanded.empty() && !word.quoted) {
      continue;
    }
    arguments.push_back(std::move(expanded));
  }
  return arguments;
}

}  // namespace quillbrook
