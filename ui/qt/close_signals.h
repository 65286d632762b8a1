// close_signals.h: SIGTERM, SIGINT and SIGHUP taken as a request to close the window.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

#include "base/unique_fd.h"

namespace quillbrook {

// Blocks the three signals in the calling thread and in every thread it starts later. Call it
// first thing in main, before any thread exists: a thread that does not block them would die of
// them, without the program's teardown. Started programs do not inherit the block.
void BlockCloseSignals();

// Reads the blocked signals from a descriptor on the event loop, so that each arrives as an
// ordinary event: a session ending (SIGHUP), Ctrl-C in the launching terminal (SIGINT) or a
// service manager (SIGTERM) then closes the program as its close button does, teardown and saved
// position included.
class CloseSignals : public QObject {
  Q_OBJECT

 public:
  CloseSignals();

  bool watching() const { return notifier_ != nullptr; }

 signals:
  void closeRequested(int signal);

 private:
  void Read();

  UniqueFd signals_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillbrook
