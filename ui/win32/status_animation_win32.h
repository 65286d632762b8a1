// status_animation_win32.h: plays the picture of a flash state in the status picture and sets its
// hint.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/one_shot_timer.h"
#include "flash/flash_state.h"
#include "ui/frame_player.h"
#include "ui/gif_frames.h"

namespace quillbrook {

class HintDisplayWin32;
class StatusPictureWin32;

class StatusAnimationWin32 : public StatusIndicatorView {
 public:
  // The GIFs come from the running program's resources: RCDATA QUILLBROOK_STREAM_BASE + state
  // (ui/win32/resource_ids.h). `picture`, `hints` and `timers` must outlive the animation.
  StatusAnimationWin32(StatusPictureWin32& picture, HintDisplayWin32& hints, TimerFactory& timers);
  // The same with the GIFs from the resources of `resources`, a loaded module.
  StatusAnimationWin32(StatusPictureWin32& picture, HintDisplayWin32& hints, TimerFactory& timers,
                       HMODULE resources);

  // Restarts the state's picture at its first frame, also when it is the one already shown. A
  // picture that cannot be read shows white.
  void ShowStatusPicture(FlashState state) override;
  void SetStatusHint(const std::string& text) override;
  void ShowProgress(int percent) override;

  // Why the state's picture could not be read; empty when it was read or not yet tried.
  const std::string& PictureError(FlashState state) const;

 private:
  struct Picture {
    std::vector<ComposedFrame> frames;
    std::string error;
  };
  const Picture& PictureOf(FlashState state);

  StatusPictureWin32& picture_;
  HintDisplayWin32& hints_;
  HMODULE resources_;
  // Each picture is decoded once, at its first show; they are a few kilobytes each.
  std::array<std::optional<Picture>, 5> pictures_;
  const Picture* playing_ = nullptr;
  FramePlayer player_;
};

}  // namespace quillbrook
