// qt_start_guard.h: a window system Qt cannot reach ends the program with one plain line, not an
// abort.
#pragma once

#include <string>

namespace quillbrook {

// Qt ends the process with abort() when none of its window-system platforms starts: several lines
// of plugin talk and a core dump for what is, to the user, "there is no display". While a guard
// lives (around the construction of the QApplication), what Qt says is held back; a fatal message
// prints one line, "<program>: no display found (<Qt's first reason>)", and exits with status 1.
// When the guard ends, the messages held back are passed on as Qt would have printed them.
class QtStartGuard {
 public:
  explicit QtStartGuard(std::string program);
  ~QtStartGuard();
  QtStartGuard(const QtStartGuard&) = delete;
  QtStartGuard& operator=(const QtStartGuard&) = delete;
};

}  // namespace quillbrook
