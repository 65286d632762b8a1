// flow_gate.cpp: holds the program's flows while a run with log goes on, and runs them afterwards.
#include "app/flow_gate.h"

#include <utility>

namespace quillbrook {

void FlowGate::Run(std::function<void()> flow) {
  if (held_) {
    waiting_.push_back(std::move(flow));
    return;
  }
  // Also during a replay: what arrives then was raised by the flow being replayed, and runs within
  // it, as it would have without the hold.
  flow();
}

void FlowGate::Hold() {
  held_ = true;
}

void FlowGate::Release() {
  held_ = false;
  if (releasing_) {
    return;  // the replay already running goes on
  }
  releasing_ = true;
  while (!held_ && !waiting_.empty()) {
    std::function<void()> flow = std::move(waiting_.front());
    waiting_.pop_front();
    flow();
  }
  releasing_ = false;
}

namespace {

class GatedTimer : public OneShotTimer {
 public:
  GatedTimer(TimerFactory& timers, FlowGate& gate, std::chrono::milliseconds interval,
             std::function<void()> onExpiry)
      : gate_(gate), onExpiry_(std::move(onExpiry)), state_(std::make_shared<State>()) {
    timer_ = timers.CreateTimer(interval, [this] { Expired(); });
  }
  ~GatedTimer() override { state_->alive = false; }

  void Start() override {
    if (!IsRunning()) {
      timer_->Start();
    }
  }
  void Stop() override {
    timer_->Stop();
    state_->waiting = false;
    ++state_->generation;
  }
  bool IsRunning() const override { return timer_->IsRunning() || state_->waiting; }

 private:
  struct State {
    bool alive = true;
    bool waiting = false;
    std::uint64_t generation = 0;
  };

  void Expired() {
    state_->waiting = true;
    gate_.Run([this, state = state_, generation = state_->generation] {
      if (!state->alive || !state->waiting || state->generation != generation) {
        return;
      }
      state->waiting = false;
      onExpiry_();
    });
  }

  FlowGate& gate_;
  std::function<void()> onExpiry_;
  std::shared_ptr<State> state_;
  std::unique_ptr<OneShotTimer> timer_;
};

}  // namespace

std::unique_ptr<OneShotTimer> GatedTimerFactory::CreateTimer(std::chrono::milliseconds interval,
                                                             std::function<void()> onExpiry) {
  return std::make_unique<GatedTimer>(timers_, gate_, interval, std::move(onExpiry));
}

}  // namespace quillbrook
