// text_fitting.cpp: keeps a label's text inside the width it has, whatever fonts the desktop
// offers.
#include "ui/text_fitting.h"

#include <vector>

namespace quillbrook {

namespace {

constexpr char kEllipsis[] = "\u2026";
constexpr double kStep = 0.5;

// The lengths of the text's beginnings that end on a whole character, shortest first; a UTF-8
// continuation byte never starts a character.
std::vector<std::size_t> CharacterEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ends.push_back(i);
    }
  }
  return ends;
}

}  // namespace

FittedText FitText(const std::string& text, double pointSize, int width,
                   const MeasureText& measure) {
  if (measure(text, pointSize) <= width) {
    return {pointSize, text, false};
  }
  // Fonts of other metrics than the ones the window was drawn for would otherwise push the text
  // past the control or the window's edge. Counted in steps so that repeated subtraction cannot
  // drift past the smallest size.
  const int steps = static_cast<int>((pointSize - kSmallestFittedPointSize) / kStep + 1e-9);
  for (int step = 1; step <= steps; ++step) {
    const double size = pointSize - step * kStep;
    if (measure(text, size) <= width) {
      return {size, text, true};
    }
  }
  const double smallest = steps > 0 ? pointSize - steps * kStep : pointSize;
  return {smallest,
          ElideText(text, width, [&](const std::string& part) { return measure(part, smallest); }),
          true};
}

std::string ElideText(const std::string& text, int width,
                      const std::function<int(const std::string&)>& measure) {
  if (measure(text) <= width) {
    return text;
  }
  const std::vector<std::size_t> ends = CharacterEnds(text);
  // The widths grow with the beginning's length: the longest one that fits is searched for.
  std::size_t fits = 0;  // characters of the longest beginning known to fit with the ellipsis
  std::size_t tooLong = ends.size();
  while (tooLong - fits > 1) {
    const std::size_t middle = fits + (tooLong - fits) / 2;
    if (measure(text.substr(0, ends[middle - 1]) + kEllipsis) <= width) {
      fits = middle;
    } else {
      tooLong = middle;
    }
  }
  if (fits == 0) {
    return measure(kEllipsis) <= width ? std::string(kEllipsis) : std::string();
  }
  return text.substr(0, ends[fits - 1]) + kEllipsis;
}

}  // namespace quillbrook
