// gif_decoder_win32.h: the frames of a GIF file as Windows Imaging Component reads them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ui/gif_frames.h"

namespace quillbrook {

struct DecodedGif {
  // Each frame as the file holds it, for ComposeGifFrames.
  std::vector<RawGifFrame> frames;
  // Empty when the file was read; otherwise why not, and `frames` is empty.
  std::string error;
};

// WIC hands out each frame's own rectangle unlaid; ComposeGifFrames lays them. Initialises COM on
// the calling thread for the time of the call where it is not yet.
DecodedGif DecodeGif(std::span<const std::byte> bytes);

}  // namespace quillbrook
