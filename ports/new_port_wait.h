// new_port_wait.h: the wait for a serial port that was not there when the wait began.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "base/one_shot_timer.h"
#include "ports/serial_port_source.h"

namespace quillbrook {

// A board restarted into its bootloader drops its port and shows the bootloader's as a new one;
// this finds that one. The ports present at Begin are the old ones; each look lists the ports and
// reports the first (in list order) that is not old, once. A port gone at one look is no longer
// old, so the bootloader's port counts as new even where the system gives it the board's name.
//
// Looks come from Look(), which the owner calls on each word of the port monitor, and, where the
// platform has no monitor, from polling while a wait goes on. Sets no limit on the wait: the
// owner ends it with End() when it has waited long enough.
class NewPortWait {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{250};

  NewPortWait(SerialPortSource& source, TimerFactory& timers);
  ~NewPortWait();
  NewPortWait(const NewPortWait&) = delete;
  NewPortWait& operator=(const NewPortWait&) = delete;

  // Notes the ports present now and waits; a wait that goes on is given up for this one. arrived
  // runs at most once, with the wait already ended, so it may begin the next.
  void Begin(bool poll, std::function<void(const std::string& port)> arrived);
  void Look();
  // No report after it; nothing when no wait goes on.
  void End();
  bool waiting() const { return static_cast<bool>(arrived_); }

 private:
  // Looks once; true when it reported a port, after which nothing of this object is touched.
  bool Report();
  void Poll();

  SerialPortSource& source_;
  std::unique_ptr<OneShotTimer> pollTimer_;
  bool poll_ = false;
  std::set<std::string> old_;
  std::function<void(const std::string&)> arrived_;
};

}  // namespace quillbrook
