// status_animation.h: plays the picture of a flash state in the status picture and sets its hint.
#pragma once

#include <QImage>

#include <array>
#include <chrono>
#include <vector>

#include "base/one_shot_timer.h"
#include "flash/flash_state.h"
#include "ui/frame_player.h"
#include "ui/status_frame.h"

namespace quillbrook {

class MainWindow;

class StatusAnimation : public StatusIndicatorView {
 public:
  static constexpr int kSize = StatusFrame::kSize;

  // The frame steps run on `timers`, which must outlive the animation.
  StatusAnimation(MainWindow& window, TimerFactory& timers);

  // Restarts the state's picture at its first frame, also when it is the one already shown.
  void ShowStatusPicture(FlashState state) override;
  void SetStatusHint(const std::string& text) override;
  void ShowProgress(int percent) override;

 private:
  struct Frame {
    QImage image;  // composed as the file's disposal rules say, on white, kSize x kSize
    std::chrono::milliseconds delay;
  };

  const std::vector<Frame>& FramesOf(FlashState state);

  MainWindow& window_;
  // Each picture is decoded once, at its first show; they are a few kilobytes each.
  std::array<std::vector<Frame>, 5> frames_;
  const std::vector<Frame>* playing_ = nullptr;
  FramePlayer player_;
};

}  // namespace quillbrook
