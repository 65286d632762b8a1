// text_fitting_tests.cpp: a text too wide for its place shrinks in half points to 6 pt, then is
// cut short with an ellipsis; one that fits is left alone.
#include "ui/text_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillbrook {
namespace {

// A face whose every character is as wide as its point size, rounded: easy to reckon with. The
// ellipsis is one character, as it is in a real font.
int Characters(const std::string& text) {
  int count = 0;
  for (const char byte : text) {
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

int Measure(const std::string& text, double pointSize) {
  return static_cast<int>(std::lround(Characters(text) * pointSize));
}

TEST(TextFitting, ShrinksInHalfPointsToTheFirstSizeThatFitsThenCutsShort) {
  const struct {
    const char* why;
    std::string text;
    double pointSize;
    int width;
    FittedText expected;
  } cases[] = {
      {"fits: left alone", "Port", 8.0, 32, {8.0, "Port", false}},
      {"one pixel short: half a point smaller", "Port", 8.0, 31, {7.5, "Port", true}},
      {"fits at 6.5 pt", "Port", 8.0, 26, {6.5, "Port", true}},
      {"fits at exactly the smallest size", "Port", 8.0, 24, {6.0, "Port", true}},
      {"too wide even at 6 pt: cut short there",
       "avrdudes.github.io",
       8.0,
       60,
       {6.0, "avrdudes.\u2026", true}},
      {"starting between half points, at most to 6 pt", "Port", 7.25, 20, {6.25, "Po\u2026", true}},
      {"already below the smallest size: only cut", "Port", 5.0, 12, {5.0, "P\u2026", true}},
      {"no room for anything", "Port", 8.0, 0, {6.0, "", true}},
  };
  for (const auto& c : cases) {
    const FittedText fitted = FitText(c.text, c.pointSize, c.width, Measure);
    EXPECT_EQ(fitted.pointSize, c.expected.pointSize) << c.why;
    EXPECT_EQ(fitted.text, c.expected.text) << c.why;
    EXPECT_EQ(fitted.changed, c.expected.changed) << c.why;
  }
}

TEST(TextFitting, ElisionKeepsTheLongestBeginningOfWholeCharactersThatFits) {
  // Pixels per character of a font 1 wide, except the wide W and the narrow i.
  const auto measure = [](const std::string& text) {
    int width = 0;
    for (const char byte : text) {
      if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80) {
        continue;
      }
      width += byte == 'W' ? 9 : byte == 'i' ? 2 : 5;
    }
    return width;
  };
  const struct {
    const char* why;
    std::string text;
    int width;
    std::string expected;
  } cases[] = {
      {"fits whole", "Wiki", 18, "Wiki"},
      {"one pixel short", "Wiki", 17, "Wi\u2026"},
      {"the narrow letters count as narrow", "iiiiiiii", 15, "iiiii\u2026"},
      {"only the ellipsis fits", "Wiki", 13, "\u2026"},
      {"not even the ellipsis", "Wiki", 4, ""},
      {"multi-byte characters are never split", "\u00fc\u00fc\u00fc\u00fc\u00fc", 19,
       "\u00fc\u00fc\u2026"},
      {"characters of three bytes", "\u20ac\u20ac\u20ac\u20ac", 16, "\u20ac\u20ac\u2026"},
      {"empty text", "", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElideText(c.text, c.width, measure), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace quillbrook
