// close_signals.cpp: SIGTERM, SIGINT and SIGHUP taken as a request to close the window.
#include "ui/qt/close_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quillbrook {

namespace {

sigset_t CloseSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void BlockCloseSignals() {
  const sigset_t set = CloseSignalSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

CloseSignals::CloseSignals() {
  const sigset_t set = CloseSignalSet();
  signals_.Reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals_.valid()) {
    return;  // the signals stay blocked; the program can still be closed from its window
  }
  notifier_ = std::make_unique<QSocketNotifier>(signals_.get(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &CloseSignals::Read);
}

void CloseSignals::Read() {
  signalfd_siginfo info{};
  while (::read(signals_.get(), &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
    emit closeRequested(static_cast<int>(info.ssi_signo));
  }
}

}  // namespace quillbrook
