// frame_player.h: the frame timing of an animated status picture.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/one_shot_timer.h"

namespace quillbrook {

// A frame whose picture gives it no time of its own still stays this long, so that such a
// picture cannot spin the event loop.
inline constexpr std::chrono::milliseconds kShortestFrame{10};

// Plays a picture's frames by their delays: each frame stays for its own delay (at least
// kShortestFrame), and after the last the first follows again, for ever, whatever loop count the
// file states. A picture of one frame just stays.
class FramePlayer {
 public:
  // `showFrame` gets the index of the frame to show now. The steps run on `timers`, which must
  // outlive the player.
  FramePlayer(TimerFactory& timers, std::function<void(std::size_t)> showFrame);
  ~FramePlayer();
  FramePlayer(const FramePlayer&) = delete;
  FramePlayer& operator=(const FramePlayer&) = delete;

  // Shows the first frame at once and plays from there, also when the same picture was playing.
  // No delays (a picture without frames) shows nothing and stops.
  void Play(std::vector<std::chrono::milliseconds> delays);
  void Stop();
  std::size_t Current() const { return current_; }

 private:
  void ShowFrame(std::size_t index);

  TimerFactory& timers_;
  std::function<void(std::size_t)> showFrame_;
  std::vector<std::chrono::milliseconds> delays_;
  std::size_t current_ = 0;
  // One timer per frame delay in use; a step is pending on at most one of them.
  std::map<std::chrono::milliseconds, std::unique_ptr<OneShotTimer>> stepTimers_;
  OneShotTimer* pendingStep_ = nullptr;
};

}  // namespace quillbrook
