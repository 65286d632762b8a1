// terminal_command_linux.cpp: the terminal emulator that shows a run's log, and how each common
// one is told which command to run.
#include "process/terminal_command_linux.h"

#include <array>
#include <string_view>
#include <utility>

#include "process/program_lookup.h"

namespace quillbrook {

namespace {

struct Convention {
  std::string_view name;
  std::vector<std::string_view> before;  // what comes between the terminal and the command
};

const std::vector<Convention>& Conventions() {
  // gnome-terminal's and xfce4-terminal's "-e" take the whole command as one string for a shell
  // to split; their other forms take it word by word, as we need.
  static const std::vector<Convention> conventions = {
      {"gnome-terminal", {"--"}},
      {"xfce4-terminal", {"-x"}},
      {"terminator", {"-x"}},
      {"wezterm", {"start", "--"}},
      {"kitty", {}},
      {"foot", {}},
  };
  return conventions;
}

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> TerminalCommand(const std::string& terminal,
                                         const std::vector<std::string>& command) {
  std::vector<std::string> argv{terminal};
  std::vector<std::string_view> before{"-e"};
  const std::string_view name = FileName(terminal);
  for (const Convention& convention : Conventions()) {
    if (name == convention.name) {
      before = convention.before;
      break;
    }
  }
  argv.insert(argv.end(), before.begin(), before.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

std::optional<std::string> FindTerminalEmulator(std::string_view preferred,
                                                std::string_view programDirectory,
                                                std::string_view searchPath) {
  for (const std::string_view name :
       {preferred, std::string_view("x-terminal-emulator"), std::string_view("xterm")}) {
    if (std::optional<std::string> found = FindProgram(name, programDirectory, searchPath)) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace quillbrook
