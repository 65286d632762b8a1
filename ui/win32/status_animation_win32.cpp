// status_animation_win32.cpp: plays the picture of a flash state in the status picture and sets
// its hint.
#include "ui/win32/status_animation_win32.h"

#include <span>

#include "ui/win32/gif_decoder_win32.h"
#include "ui/win32/hint_display_win32.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/status_picture_win32.h"

namespace quillbrook {

namespace {

// The bytes of the state's GIF among the module's resources; empty if it has none.
std::span<const std::byte> PictureBytes(HMODULE program, FlashState state) {
  HRSRC found = FindResourceW(
      program, MAKEINTRESOURCEW(QUILLBROOK_STREAM_BASE + static_cast<int>(state)), RT_RCDATA);
  if (found == nullptr) {
    return {};
  }
  HGLOBAL loaded = LoadResource(program, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    return {};
  }
  return {static_cast<const std::byte*>(bytes), SizeofResource(program, found)};
}

}  // namespace

StatusAnimationWin32::StatusAnimationWin32(StatusPictureWin32& picture, HintDisplayWin32& hints,
                                           TimerFactory& timers)
    : StatusAnimationWin32(picture, hints, timers, GetModuleHandleW(nullptr)) {}

StatusAnimationWin32::StatusAnimationWin32(StatusPictureWin32& picture, HintDisplayWin32& hints,
                                           TimerFactory& timers, HMODULE resources)
    : picture_(picture),
      hints_(hints),
      resources_(resources),
      player_(timers,
              [this](std::size_t index) { picture_.ShowFrame(playing_->frames[index].image); }) {}

const StatusAnimationWin32::Picture& StatusAnimationWin32::PictureOf(FlashState state) {
  std::optional<Picture>& picture = pictures_.at(static_cast<std::size_t>(state));
  if (!picture) {
    picture.emplace();
    const std::span<const std::byte> bytes = PictureBytes(resources_, state);
    if (bytes.empty()) {
      picture->error = "The program has no picture for this state among its resources";
    } else {
      DecodedGif decoded = DecodeGif(bytes);
      picture->error = std::move(decoded.error);
      picture->frames = ComposeGifFrames(decoded.frames);
    }
  }
  return *picture;
}

void StatusAnimationWin32::ShowStatusPicture(FlashState state) {
  player_.Stop();
  playing_ = &PictureOf(state);
  picture_.ShowProgress(kNoProgress);
  if (playing_->frames.empty()) {
    // A picture that cannot be read shows white, as an empty picture does; the state's hint
    // still tells what is happening.
    picture_.ShowFrame(StatusFrame());
    return;
  }
  std::vector<std::chrono::milliseconds> delays;
  delays.reserve(playing_->frames.size());
  for (const ComposedFrame& frame : playing_->frames) {
    delays.push_back(frame.delay);
  }
  player_.Play(std::move(delays));
}

void StatusAnimationWin32::ShowProgress(int percent) {
  picture_.ShowProgress(percent);
}

void StatusAnimationWin32::SetStatusHint(const std::string& text) {
  hints_.SetHint(picture_.Handle(), text);
}

const std::string& StatusAnimationWin32::PictureError(FlashState state) const {
  static const std::string kNone;
  const std::optional<Picture>& picture = pictures_.at(static_cast<std::size_t>(state));
  return picture ? picture->error : kNone;
}

}  // namespace quillbrook
