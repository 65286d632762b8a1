// close_in_turn_win32.cpp: a close request of the panel waits for the end of a run with log; the
// end of the session does not.
#include "ui/win32/close_in_turn_win32.h"

namespace quillbrook {

CloseInTurnWin32::CloseInTurnWin32(std::function<bool(std::function<void()> close)> defer,
                                   std::function<void()> close)
    : defer_(std::move(defer)),
      close_(std::move(close)),
      self_(std::make_shared<CloseInTurnWin32*>(this)) {}

CloseInTurnWin32::~CloseInTurnWin32() {
  *self_ = nullptr;
}

void CloseInTurnWin32::Request() {
  if (closed_ || waiting_) {
    return;
  }
  const std::weak_ptr<CloseInTurnWin32*> self = self_;
  const bool kept = defer_ && defer_([self] {
                      if (const std::shared_ptr<CloseInTurnWin32*> alive = self.lock();
                          alive && *alive != nullptr) {
                        (*alive)->waiting_ = false;
                        (*alive)->Close();
                      }
                    });
  if (kept) {
    waiting_ = true;
    return;
  }
  Close();
}

void CloseInTurnWin32::CloseAtOnce() {
  waiting_ = false;
  Close();
}

void CloseInTurnWin32::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  if (close_) {
    close_();
  }
}

}  // namespace quillbrook
