// gif_frames_tests.cpp: partial GIF frames laid over one another by their disposal, on white.
#include "ui/gif_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook {
namespace {

using std::chrono::milliseconds;

// The top byte is alpha and it is zero here, so `Patch` uses this value for its transparent holes.
constexpr std::uint32_t kClear = 0x00000000;
// Colours are 24-bit 0xRRGGBB without alpha, the form `Probe` prints with "%06X" and the form
// `image.At` is compared against.
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kBlue = 0x0000FF;

// Sets the alpha byte above the colour, so kRed becomes 0xFFFF0000, the form a raw frame's pixels
// take.
constexpr std::uint32_t Opaque(Rgb colour) {
  return 0xFF000000u | colour;
}

// A frame of one colour, with the pixels listed in `holes` (index into the rectangle) transparent.
RawGifFrame Patch(int left, int top, int width, int height, Rgb colour, GifDisposal disposal,
                  std::vector<std::size_t> holes = {}, int delay = 0) {
  // Pixels are row-major, width * height of them, so a hole at row y and column x is index y *
  // width + x; {1 * 5 + 1} is (1,1) of a 5-wide patch.
  RawGifFrame frame{
      left,
      top,
      width,
      height,
      std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), Opaque(colour)),
      disposal,
      delay};
  // Hole indices are not checked, so each must lie below width * height.
  for (std::size_t hole : holes) {
    frame.pixels[hole] = kClear;
  }
  return frame;
}

// The colour at each probe of each composed frame, as "x,y=RRGGBB" lines, so that a failure shows
// every frame at once.
std::string Probe(const std::vector<ComposedFrame>& frames,
                  const std::vector<std::pair<int, int>>& probes) {
  std::string text;
  for (const ComposedFrame& frame : frames) {
    for (const auto& [x, y] : probes) {
      char line[32];
      // Each probe ends in a space and each frame in "| ", which every expected string below
      // repeats exactly.
      std::snprintf(line, sizeof(line), "%d,%d=%06X ", x, y, frame.image.At(x, y));
      text += line;
    }
    text += "| ";
  }
  return text;
}

// Each case composes its frames and compares one probe line per composed frame, so a case yields
// one group per input frame.
TEST(GifFrames, EachFrameIsLaidOverWhatTheOnesBeforeLeftAsTheirDisposalSays) {
  using D = GifDisposal;
  // Probes: inside the first patch only, inside the overlap of the first two, outside both.
  const std::vector<std::pair<int, int>> probes{{1, 1}, {3, 3}, {40, 40}};
  // Traces for the harder cases. Restoring to previous takes the green patch away before the blue
  // one, so (3,3) is red again in frame three. After a background clearing, frame two is drawn on
  // white, so restoring it to previous brings that white back. With holes, frame one shows white
  // at (1,1) and frame two shows frame one's red at (3,3). The frame at 38,38 is cut at the
  // picture's edges, and its clearing whitens (40,40) before the frame at -3,-3, whose visible
  // part is (0,0) to (1,1).
  const struct {
    const char* why;
    std::vector<RawGifFrame> frames;
    std::string expected;
  } cases[] = {
      {"one full opaque frame, the others white around it",
       {Patch(0, 0, 5, 5, kRed, D::kKeep)},
       "1,1=FF0000 3,3=FF0000 40,40=FFFFFF | "},
      {"kept: the second lies over the first, which shows where it does not reach",
       {Patch(0, 0, 5, 5, kRed, D::kKeep), Patch(2, 2, 5, 5, kGreen, D::kKeep)},
       "1,1=FF0000 3,3=FF0000 40,40=FFFFFF | 1,1=FF0000 3,3=00FF00 40,40=FFFFFF | "},
      {"restored to background: the first's rectangle turns white before the second",
       {Patch(0, 0, 5, 5, kRed, D::kRestoreBackground), Patch(2, 2, 2, 2, kGreen, D::kKeep)},
       "1,1=FF0000 3,3=FF0000 40,40=FFFFFF | 1,1=FFFFFF 3,3=00FF00 40,40=FFFFFF | "},
      {"restored to previous: the second is taken away, the third lies on the first",
       {Patch(0, 0, 5, 5, kRed, D::kKeep), Patch(2, 2, 5, 5, kGreen, D::kRestorePrevious),
        Patch(39, 39, 2, 2, kBlue, D::kKeep)},
       "1,1=FF0000 3,3=FF0000 40,40=FFFFFF | 1,1=FF0000 3,3=00FF00 40,40=FFFFFF | "
       "1,1=FF0000 3,3=FF0000 40,40=0000FF | "},
      {"restoring to previous after a clearing: white is what was there before",
       {Patch(0, 0, 5, 5, kRed, D::kRestoreBackground),
        Patch(0, 0, 5, 5, kGreen, D::kRestorePrevious), Patch(40, 40, 1, 1, kBlue, D::kKeep)},
       "1,1=FF0000 3,3=FF0000 40,40=FFFFFF | 1,1=00FF00 3,3=00FF00 40,40=FFFFFF | "
       "1,1=FFFFFF 3,3=FFFFFF 40,40=0000FF | "},
      {"transparent pixels let the frame below show, on the first frame the white",
       {Patch(0, 0, 5, 5, kRed, D::kKeep, {1 * 5 + 1}),
        Patch(0, 0, 5, 5, kGreen, D::kKeep, {3 * 5 + 3})},
       "1,1=FFFFFF 3,3=FF0000 40,40=FFFFFF | 1,1=00FF00 3,3=FF0000 40,40=FFFFFF | "},
      {"a frame reaching past the picture's edges is cut there, and so is its clearing",
       {Patch(38, 38, 20, 20, kBlue, D::kRestoreBackground), Patch(-3, -3, 5, 5, kRed, D::kKeep)},
       "1,1=FFFFFF 3,3=FFFFFF 40,40=0000FF | 1,1=FF0000 3,3=FFFFFF 40,40=FFFFFF | "},
      {"a frame whose pixels do not match its size draws nothing",
       {RawGifFrame{0, 0, 5, 5, std::vector<std::uint32_t>(24, Opaque(kRed)), D::kKeep, 0}},
       "1,1=FFFFFF 3,3=FFFFFF 40,40=FFFFFF | "},
  };
  // The mismatched frame still yields one composed frame, all white, which is why its expected
  // string holds one group.
  for (const auto& c : cases) {
    EXPECT_EQ(Probe(ComposeGifFrames(c.frames), probes), c.expected) << c.why;
  }
}

// Delays are given in hundredths of a second and come back multiplied by ten: 20 becomes 200 ms
// and 7 becomes 70 ms. A zero is kept as zero.
TEST(GifFrames, DelaysComeInMillisecondsAndTheCornerPixelsAreWhereTheySay) {
  const std::vector<RawGifFrame> frames{
      Patch(0, 0, 50, 50, kRed, GifDisposal::kKeep, {}, 20),
      Patch(49, 0, 1, 1, kBlue, GifDisposal::kKeep, {}, 0),
      Patch(0, 49, 1, 1, kGreen, GifDisposal::kKeep, {}, 7),
  };
  // The first frame covers 50 by 50 in red, and the two 1-pixel frames then mark opposite corners,
  // so the third composed frame holds both marks over red.
  const std::vector<ComposedFrame> composed = ComposeGifFrames(frames);
  ASSERT_EQ(composed.size(), 3u);
  EXPECT_EQ(composed[0].delay, milliseconds(200));
  EXPECT_EQ(composed[1].delay, milliseconds(0)) << "the player, not the file, sets the floor";
  EXPECT_EQ(composed[2].delay, milliseconds(70));
  // Rows and columns are not swapped: the right top corner and the left bottom one.
  EXPECT_EQ(composed[2].image.At(49, 0), kBlue);
  EXPECT_EQ(composed[2].image.At(0, 49), kGreen);
  EXPECT_EQ(composed[2].image.At(48, 1), kRed);
  // Row-major with row 0 first: index 49 is (49,0), which is blue. Swapped axes would make it
  // (0,49), which is green.
  EXPECT_EQ(composed[2].image.Pixels()[49], kBlue) << "rows laid out top down";
  // An empty list of frames composes to no frames at all.
  EXPECT_TRUE(ComposeGifFrames({}).empty());
}

}  // namespace
}  // namespace quillbrook
