// flow_gate.h: holds the program's flows while a run with log goes on, and runs them afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "base/one_shot_timer.h"

namespace quillbrook {

// Every reaction of the program (to a gesture, a timer, a directory change) enters through Run.
// While the gate is held, a reaction waits in line instead, and the release runs the line in the
// order it arrived. The window keeps painting meanwhile: only the program's own reactions wait. A
// reaction raised by another one runs within it, also when that one runs from the line.
class FlowGate {
 public:
  // Runs `flow` now, or queues it while the gate is held.
  void Run(std::function<void()> flow);
  void Hold();
  // Runs what waited, in order. A flow that holds the gate again stops the replay; the rest waits
  // for the next release.
  void Release();
  bool held() const { return held_; }

 private:
  bool held_ = false;
  bool releasing_ = false;
  std::deque<std::function<void()>> waiting_;
};

// Timers whose expiries enter through a gate. A timer whose expiry waits counts as running, and
// stopping (or destroying) it then takes the waiting expiry back: a stopped timer never fires.
class GatedTimerFactory : public TimerFactory {
 public:
  GatedTimerFactory(TimerFactory& timers, FlowGate& gate) : timers_(timers), gate_(gate) {}
  std::unique_ptr<OneShotTimer> CreateTimer(std::chrono::milliseconds interval,
                                            std::function<void()> onExpiry) override;

 private:
  TimerFactory& timers_;
  FlowGate& gate_;
};

}  // namespace quillbrook
