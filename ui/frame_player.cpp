// frame_player.cpp: the frame timing of an animated status picture.
#include "ui/frame_player.h"

#include <algorithm>
#include <utility>

namespace quillbrook {

FramePlayer::FramePlayer(TimerFactory& timers, std::function<void(std::size_t)> showFrame)
    : timers_(timers), showFrame_(std::move(showFrame)) {}

FramePlayer::~FramePlayer() = default;

void FramePlayer::Play(std::vector<std::chrono::milliseconds> delays) {
  Stop();
  delays_ = std::move(delays);
  if (!delays_.empty()) {
    ShowFrame(0);
  }
}

void FramePlayer::Stop() {
  if (pendingStep_ != nullptr) {
    pendingStep_->Stop();
    pendingStep_ = nullptr;
  }
  current_ = 0;
}

void FramePlayer::ShowFrame(std::size_t index) {
  current_ = index;
  showFrame_(index);
  if (delays_.size() < 2) {
    return;
  }
  const std::chrono::milliseconds delay = std::max(delays_[index], kShortestFrame);
  std::unique_ptr<OneShotTimer>& timer = stepTimers_[delay];
  if (!timer) {
    timer = timers_.CreateTimer(delay, [this] {
      pendingStep_ = nullptr;
      ShowFrame((current_ + 1) % delays_.size());
    });
  }
  pendingStep_ = timer.get();
  pendingStep_->Start();
}

}  // namespace quillbrook
