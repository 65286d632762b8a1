// status_picture_win32.h: the 50x50 picture that shows the flash state and flashes when clicked.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/status_frame.h"

namespace quillbrook {

// A child window of its own class. Shows the last frame handed to it and, over it, the progress
// mark; before the first frame it is white. A left press and release on it is a click.
class StatusPictureWin32 {
 public:
  // Creates the child at (x, y) of parent's client area (x, y may be negative, e.g. -2, -2);
  // onClick runs after a left press and release on it.
  StatusPictureWin32(HWND parent, int x, int y, std::function<void()> onClick);
  // Destroys its window if it still exists.
  ~StatusPictureWin32();
  StatusPictureWin32(const StatusPictureWin32&) = delete;
  StatusPictureWin32& operator=(const StatusPictureWin32&) = delete;

  HWND Handle() const;

  // Replaces the frame shown and repaints.
  void ShowFrame(const StatusFrame& frame);
  const StatusFrame& Frame() const { return frame_; }
  // The progress mark, 0 to 100 (clamped); negative removes it.
  void ShowProgress(int percent);
  int Progress() const { return progress_; }

  // What the window paints: the frame with the progress mark over it.
  StatusFrame Drawn() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;

  HWND window_ = nullptr;
  std::function<void()> onClick_;
  StatusFrame frame_;
  int progress_ = -1;
  bool pressed_ = false;
};

}  // namespace quillbrook
