// close_in_turn.h: a close request of the window waits for the end of a run with log; a close by
// signal does not.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quillbrook {

// Watches the close requests of `window` (its close button, Alt-F4, the desktop's close) and lets
// each through at once unless `defer` keeps it for later: `defer` is handed the close to run then
// and says whether it kept it. One close waits at a time; more requests meanwhile add nothing.
class CloseInTurn : public QObject {
  Q_OBJECT

 public:
  CloseInTurn(QWidget& window, std::function<bool(std::function<void()> close)> defer);

  // Closes the window now, whatever would keep a request waiting: SIGTERM, SIGINT and SIGHUP end
  // the program at once, and with it a run with log.
  void CloseAtOnce();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseWaited();

  QWidget& window_;
  std::function<bool(std::function<void()> close)> defer_;
  bool closingAtOnce_ = false;
  bool closeWaiting_ = false;
};

}  // namespace quillbrook
