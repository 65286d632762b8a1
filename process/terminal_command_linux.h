// terminal_command_linux.h: the terminal emulator that shows a run's log, and how each common one
// is told which command to run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

// The argv that makes `terminal` (a full path) run `command` (argv of its own, command[0] a full
// path) as its program: "-e" for xterm, x-terminal-emulator, konsole, alacritty and most others,
// "--" for gnome-terminal, "-x" for xfce4-terminal and terminator, "start --" for wezterm, the
// bare command for kitty and foot. Known by the file name; an unknown terminal gets "-e".
std::vector<std::string> TerminalCommand(const std::string& terminal,
                                         const std::vector<std::string>& command);

// The terminal emulator that shows avrdude's log: `preferred` (the user's $TERMINAL) when it is
// set and found, else x-terminal-emulator, else xterm, each looked up by FindProgram.
std::optional<std::string> FindTerminalEmulator(std::string_view preferred,
                                                std::string_view programDirectory,
                                                std::string_view searchPath);

}  // namespace quillbrook
