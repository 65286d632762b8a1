// close_in_turn_win32.h: a close request of the panel waits for the end of a run with log; the
// end of the session does not.
#pragma once

#include <functional>
#include <memory>

namespace quillbrook {

// Each request is let through at once unless `defer` keeps it for later: `defer` is handed the
// close to run then and says whether it kept it. One close waits at a time; more requests meanwhile
// add nothing. The window closes once: `close` runs at most one time.
class CloseInTurnWin32 {
 public:
  CloseInTurnWin32(std::function<bool(std::function<void()> close)> defer,
                   std::function<void()> close);
  ~CloseInTurnWin32();
  CloseInTurnWin32(const CloseInTurnWin32&) = delete;
  CloseInTurnWin32& operator=(const CloseInTurnWin32&) = delete;

  // The close button, Alt+F4 or the system's close command.
  void Request();
  // Closes now, whatever would keep a request waiting: the session ends, and with it a run with
  // log.
  void CloseAtOnce();

  bool Waiting() const { return waiting_; }
  bool Closed() const { return closed_; }

 private:
  void Close();

  std::function<bool(std::function<void()> close)> defer_;
  std::function<void()> close_;
  bool waiting_ = false;
  bool closed_ = false;
  // The close kept by `defer` may run after this object is gone; it then does nothing.
  std::shared_ptr<CloseInTurnWin32*> self_;
};

}  // namespace quillbrook
