// terminal_command.h: how each common terminal emulator is told which command to run.
#pragma once

#include <string>
#include <vector>

namespace quillbrook {

// The argv that makes `terminal` (a full path) run `command` (argv of its own, command[0] a full
// path) as its program: "-e" for xterm, x-terminal-emulator, konsole, alacritty and most others,
// "--" for gnome-terminal, "-x" for xfce4-terminal and terminator, "start --" for wezterm, the
// bare command for kitty and foot. Known by the file name; an unknown terminal gets "-e".
std::vector<std::string> TerminalCommand(const std::string& terminal,
                                         const std::vector<std::string>& command);

}  // namespace quillbrook
