// window_rect.h: a window's place and size on the screen, in the screen's pixels.
#pragma once

namespace quillbrook {

struct WindowRect {
  int left;
  int top;
  int width;
  int height;

  bool operator==(const WindowRect&) const = default;
};

}  // namespace quillbrook
