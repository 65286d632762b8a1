// in_place_editor_linux.h: a second process that saves a file the way an editor saving in place
// does (truncate, a pause, write), for the tests of what a half-saved file must not cost.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace quillbrook::testing {

// The editor's exit status when one of its saves left the file cut for longer than the window it
// was given: on a loaded machine its pause can stretch past the settle time, and then a reader is
// right to take the cut file, so what the test saw during that run proves nothing.
inline constexpr int kEditorOverran = 5;

struct InPlaceEditor {
  std::string path;
  int saves = 20;
  std::chrono::milliseconds pause{10};  // between the truncate and the write
  std::chrono::milliseconds rest{40};   // between two saves
  // The longest the file may stay cut before the run counts as overrun.
  std::chrono::milliseconds window{60};
  std::function<std::string(int)> textOfSave;
};

// Forks the editor; the child exits 0 when every save was made within its window, kEditorOverran
// when one was not, and 3 or 4 when the file could not be opened or written.
inline pid_t StartInPlaceEditor(const InPlaceEditor& editor) {
  const pid_t child = ::fork();
  if (child != 0) {
    return child;
  }
  for (int i = 0; i < editor.saves; ++i) {
    const std::string text = editor.textOfSave(i);
    const auto truncated = std::chrono::steady_clock::now();
    const int fd = ::open(editor.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      ::_exit(3);
    }
    ::usleep(static_cast<useconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(editor.pause).count()));
    const ssize_t put = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (put != static_cast<ssize_t>(text.size())) {
      ::_exit(4);
    }
    if (std::chrono::steady_clock::now() - truncated > editor.window) {
      ::_exit(kEditorOverran);
    }
    ::usleep(static_cast<useconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(editor.rest).count()));
  }
  ::_exit(0);
}

}  // namespace quillbrook::testing
