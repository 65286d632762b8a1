// gif_frames.h: the frames of an animated GIF laid over one another as the file says, on white.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/status_frame.h"

namespace quillbrook {

// What the file says to do with a frame's rectangle before the next frame is drawn.
enum class GifDisposal {
  kKeep,               // none given, or leave in place
  kRestoreBackground,  // clear the rectangle: white shows there
  kRestorePrevious,    // put back what was there before this frame
};

// A frame as the file holds it: a rectangle of the picture, not yet laid over the earlier frames.
struct RawGifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // width x height pixels, rows top to bottom, as 0xAARRGGBB; an alpha of 0 is transparent (the
  // frame's transparent colour), anything else opaque.
  std::vector<std::uint32_t> pixels;
  GifDisposal disposal = GifDisposal::kKeep;
  // In the file's hundredths of a second.
  int delayCentiseconds = 0;
};

struct ComposedFrame {
  StatusFrame image;
  std::chrono::milliseconds delay;

  bool operator==(const ComposedFrame&) const = default;
};

// Lays each frame over what the frames before it left, starting from white, and gives the picture
// after each one with the frame's delay. The picture's own background colour is not used: what a
// transparent pixel or a cleared rectangle shows is the white the status picture stands on. Parts
// of a frame outside the 50x50 picture are cut off; a frame whose pixels do not match its size
// draws nothing.
std::vector<ComposedFrame> ComposeGifFrames(std::span<const RawGifFrame> frames);

}  // namespace quillbrook
