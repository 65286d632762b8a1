// close_in_turn.cpp: a close request of the window waits for the end of a run with log; a close by
// signal does not.
#include "ui/qt/close_in_turn.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace quillbrook {

CloseInTurn::CloseInTurn(QWidget& window, std::function<bool(std::function<void()> close)> defer)
    : window_(window), defer_(std::move(defer)) {
  window_.installEventFilter(this);
}

void CloseInTurn::CloseAtOnce() {
  closingAtOnce_ = true;
  window_.close();
  closingAtOnce_ = false;
}

void CloseInTurn::CloseWaited() {
  closeWaiting_ = false;
  window_.close();
}

bool CloseInTurn::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::Close || closingAtOnce_) {
    return false;
  }
  // Filtered, the event never reaches the window: it neither saves its position nor closes.
  if (closeWaiting_) {
    event->ignore();
    return true;
  }
  if (defer_([self = QPointer<CloseInTurn>(this)] {
        if (self) {
          self->CloseWaited();
        }
      })) {
    closeWaiting_ = true;
    event->ignore();
    return true;
  }
  return false;
}

}  // namespace quillbrook
