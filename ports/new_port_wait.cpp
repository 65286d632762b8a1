// new_port_wait.cpp: the wait for a serial port that was not there when the wait began.
#include "ports/new_port_wait.h"

#include <utility>
#include <vector>

#include "ports/serial_port.h"

namespace quillbrook {

NewPortWait::NewPortWait(SerialPortSource& source, TimerFactory& timers)
    : source_(source), pollTimer_(timers.CreateTimer(kPollInterval, [this] { Poll(); })) {}

NewPortWait::~NewPortWait() = default;

void NewPortWait::Begin(bool poll, std::function<void(const std::string& port)> arrived) {
  End();
  old_.clear();
  for (const SerialPort& port : source_.ListSerialPorts()) {
    old_.insert(port.devicePath);
  }
  poll_ = poll;
  arrived_ = std::move(arrived);
  if (poll_) {
    pollTimer_->Start();
  }
}

void NewPortWait::Look() {
  Report();
}

bool NewPortWait::Report() {
  if (!waiting()) {
    return false;
  }
  std::vector<SerialPort> present = source_.ListSerialPorts();
  SortInListOrder(present);
  std::set<std::string> stillThere;
  for (const SerialPort& port : present) {
    if (!old_.contains(port.devicePath)) {
      std::function<void(const std::string&)> arrived = std::move(arrived_);
      End();
      // Last: the report may begin another wait, or end the owner of this one.
      arrived(port.devicePath);
      return true;
    }
    stillThere.insert(port.devicePath);
  }
  old_ = std::move(stillThere);
  return false;
}

void NewPortWait::End() {
  arrived_ = nullptr;
  pollTimer_->Stop();
}

void NewPortWait::Poll() {
  // After a report this object may be gone; a report that began a new wait started the timer.
  if (!Report() && waiting() && poll_) {
    pollTimer_->Start();
  }
}

}  // namespace quillbrook
