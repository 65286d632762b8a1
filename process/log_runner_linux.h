// log_runner_linux.h: the program's private mode inside the terminal: runs avrdude with its log on
// screen and tells the waiting program how it went.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbrook {

// arguments: the socket path, avrdude's full path, avrdude's arguments (what follows
// kLogRunSwitch). Connects to the waiting program, runs avrdude with its error output copied to
// the terminal and to the program, and reports avrdude's end. When avrdude failed, the terminal
// stays open with a line saying so until Enter is pressed, so that the log can be read. When the
// program goes away first (closed, killed, or it gave up on a hung run), avrdude is killed at once.
// So it is when the terminal hangs up (its window closed): then the runner ends at once too,
// without an end to report, and the terminal closes. The terminal's other signals (Ctrl-C) go to
// avrdude. Returns avrdude's exit status, 128 + SIGHUP after a hang-up, or 1 when avrdude could not
// be run.
int RunLogRunner(const std::vector<std::string>& arguments);

// arguments: the parent's pid, the program's full path, its arguments (what follows
// kTiedToParentSwitch). Runs the program in this process group and waits for it; when the parent
// ends first, however it ends (killed outright too), the whole group is killed, so that nothing
// of the run holds the port after the panel. Returns the program's exit status, or ends by the
// signal that ended it; 127 when it could not be started, 1 when the parent was gone already.
int RunTiedToParent(const std::vector<std::string>& arguments);

// The private modes by their switch: the exit status when argv asks for one of them, nullopt
// otherwise. For the program's main, before anything else starts.
std::optional<int> RunPrivateMode(int argc, char** argv);

}  // namespace quillbrook
