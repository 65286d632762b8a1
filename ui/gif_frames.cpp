// gif_frames.cpp: the frames of an animated GIF laid over one another as the file says, on white.
#include "ui/gif_frames.h"

#include <algorithm>

namespace quillbrook {

namespace {

struct Clip {
  int left;
  int top;
  int right;
  int bottom;
};

// The part of the frame's rectangle that lies on the picture; empty (right <= left) if none.
Clip ClipOf(const RawGifFrame& frame) {
  return {std::max(frame.left, 0), std::max(frame.top, 0),
          std::min(frame.left + std::max(frame.width, 0), StatusFrame::kSize),
          std::min(frame.top + std::max(frame.height, 0), StatusFrame::kSize)};
}

bool HasItsPixels(const RawGifFrame& frame) {
  return frame.width > 0 && frame.height > 0 &&
         frame.pixels.size() ==
             static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

void Draw(StatusFrame& canvas, const RawGifFrame& frame) {
  if (!HasItsPixels(frame)) {
    return;
  }
  const Clip clip = ClipOf(frame);
  for (int y = clip.top; y < clip.bottom; ++y) {
    for (int x = clip.left; x < clip.right; ++x) {
      const std::uint32_t pixel =
          frame.pixels[static_cast<std::size_t>(y - frame.top) * frame.width + (x - frame.left)];
      if ((pixel >> 24) != 0) {
        canvas.Set(x, y, pixel);
      }
    }
  }
}

void Clear(StatusFrame& canvas, const RawGifFrame& frame) {
  const Clip clip = ClipOf(frame);
  for (int y = clip.top; y < clip.bottom; ++y) {
    for (int x = clip.left; x < clip.right; ++x) {
      canvas.Set(x, y, kWhite);
    }
  }
}

}  // namespace

std::vector<ComposedFrame> ComposeGifFrames(std::span<const RawGifFrame> frames) {
  std::vector<ComposedFrame> composed;
  composed.reserve(frames.size());
  StatusFrame canvas;
  for (const RawGifFrame& frame : frames) {
    const StatusFrame before = canvas;
    Draw(canvas, frame);
    composed.push_back({canvas, std::chrono::milliseconds(frame.delayCentiseconds * 10)});
    switch (frame.disposal) {
      case GifDisposal::kKeep:
        break;
      case GifDisposal::kRestoreBackground:
        Clear(canvas, frame);
        break;
      case GifDisposal::kRestorePrevious:
        canvas = before;
        break;
    }
  }
  return composed;
}

}  // namespace quillbrook
