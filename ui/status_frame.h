// status_frame.h: one picture of the status picture, 50x50 opaque pixels.
#pragma once

#include <array>
#include <cstdint>

namespace quillbrook {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kWhite = 0xFFFFFF;

// Rows top to bottom, each left to right, as a top-down 32-bit bitmap lays them out (blue in the
// lowest byte), so that a front end can hand the pixels to the screen without copying them.
class StatusFrame {
 public:
  static constexpr int kSize = 50;

  // All white: what an empty or unreadable picture shows.
  StatusFrame() { pixels_.fill(kWhite); }

  Rgb At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Rgb colour) { pixels_[Index(x, y)] = colour & 0xFFFFFF; }
  void Fill(Rgb colour) { pixels_.fill(colour & 0xFFFFFF); }
  const Rgb* Pixels() const { return pixels_.data(); }

  bool operator==(const StatusFrame&) const = default;

 private:
  static constexpr std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x);
  }

  std::array<Rgb, kSize * kSize> pixels_;
};

}  // namespace quillbrook
