// gif_decoder_win32_tests.cpp: the status GIFs read through WIC and laid by the program's own
// composition give the frames and delays an independent reader gives; what WIC cannot read is an
// error with a reason.
#include "ui/win32/gif_decoder_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "gif_reference.h"
#include "ui/win32/resource_ids.h"

namespace quillbrook {
namespace {

std::span<const std::byte> StreamBytes(int number) {
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found =
      FindResourceW(program, MAKEINTRESOURCEW(QUILLBROOK_STREAM_BASE + number), RT_RCDATA);
  if (found == nullptr) {
    return {};
  }
  const void* bytes = LockResource(LoadResource(program, found));
  return {static_cast<const std::byte*>(bytes), SizeofResource(program, found)};
}

// Where a composed frame first differs from the reference, or empty.
std::string FirstDifference(const StatusFrame& frame, const std::uint32_t* reference) {
  for (int y = 0; y < StatusFrame::kSize; ++y) {
    for (int x = 0; x < StatusFrame::kSize; ++x) {
      const std::uint32_t expected = reference[y * StatusFrame::kSize + x];
      if (frame.At(x, y) != expected) {
        char text[96];
        std::snprintf(text, sizeof(text), "at %d,%d: %06X, the reference %06X", x, y,
                      frame.At(x, y), expected);
        return text;
      }
    }
  }
  return {};
}

TEST(GifDecoderWin32, EveryStatusPictureComposesAsAnIndependentReaderDoes) {
  for (int number = 0; number < 5; ++number) {
    SCOPED_TRACE("STREAM" + std::to_string(number));
    const testing::ReferenceGif& reference = testing::kReferenceGifs[number];
    const std::span<const std::byte> bytes = StreamBytes(number);
    ASSERT_FALSE(bytes.empty()) << "not among the test's resources";
    const DecodedGif decoded = DecodeGif(bytes);
    ASSERT_EQ(decoded.error, "");
    const std::vector<ComposedFrame> frames = ComposeGifFrames(decoded.frames);
    ASSERT_EQ(static_cast<int>(frames.size()), reference.frames);
    for (int index = 0; index < reference.frames; ++index) {
      EXPECT_EQ(frames[index].delay.count(), reference.delaysMs[index]) << "frame " << index;
      EXPECT_EQ(FirstDifference(frames[index].image,
                                reference.pixels + index * StatusFrame::kSize * StatusFrame::kSize),
                "")
          << "frame " << index;
    }
  }
  // The animated one is what the others are measured by: its later frames cover only part of the
  // picture, so a composition that drew them alone, or at the wrong place, would differ.
  const DecodedGif flashing = DecodeGif(StreamBytes(2));
  ASSERT_EQ(flashing.frames.size(), 5u);
  EXPECT_LT(flashing.frames[1].width * flashing.frames[1].height, 50 * 50);
  EXPECT_GT(flashing.frames[1].left + flashing.frames[1].top, 0);
}

TEST(GifDecoderWin32, WhatIsNoReadableGifIsAnErrorWithItsReason) {
  const std::span<const std::byte> gif = StreamBytes(2);
  ASSERT_GT(gif.size(), 100u);
  const unsigned char pngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  const std::span<const std::byte> pngBytes = std::as_bytes(std::span(pngStart));
  const std::string text = "not a picture at all";
  const struct {
    const char* why;
    std::span<const std::byte> bytes;
  } cases[] = {
      {"no bytes", {}},
      {"text", {reinterpret_cast<const std::byte*>(text.data()), text.size()}},
      {"the start of another format", pngBytes},
      {"a GIF cut off inside its header", gif.first(10)},
  };
  for (const auto& c : cases) {
    const DecodedGif decoded = DecodeGif(c.bytes);
    EXPECT_NE(decoded.error, "") << c.why;
    EXPECT_TRUE(decoded.frames.empty()) << c.why;
  }
}

}  // namespace
}  // namespace quillbrook
