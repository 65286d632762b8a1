// window_test_helpers.h: real windows for the tests of the Windows view parts, their pixels read
// back, and the pointer and buttons as the system would report them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/status_frame.h"

namespace quillbrook::testing {

// A visible top-level window without frame or caption, standing in for the panel; destroyed with
// the object.
class TestPanel {
 public:
  TestPanel(int left, int top, int width, int height);
  ~TestPanel();
  TestPanel(const TestPanel&) = delete;
  TestPanel& operator=(const TestPanel&) = delete;

  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// A child control of a window class of the system ("STATIC", "LISTBOX", ...) on the panel.
HWND MakeControl(HWND parent, const wchar_t* windowClass, const wchar_t* text, int left, int top,
                 int width, int height, DWORD style = 0);

// The window's client area as it paints itself now, 0xRRGGBB per pixel, rows top down: through
// WM_PAINT into the window, then copied from its device context.
std::vector<Rgb> Painted(HWND window);
// The same through WM_PRINTCLIENT into a memory bitmap, which draws also a hidden window.
std::vector<Rgb> Printed(HWND window);
// A width x height part of such pixels, from their top left corner.
StatusFrame TopLeft(const std::vector<Rgb>& pixels, int width, int height);

// Delivers what is waiting in this thread's queue.
void Pump();

// The pointer moves to (x, y) of the control's client area: the cursor goes there and the control
// gets the move, as from the mouse.
void MovePointer(HWND control, int x, int y);
// A button goes down and up on the control at (x, y) of its client area.
void Press(HWND control, int x, int y);
void Release(HWND control, int x, int y);
// The system reports the pointer gone from the control.
void Leave(HWND control);

std::string WindowTextUtf8(HWND window);
SIZE ClientSize(HWND window);
RECT ScreenRect(HWND window);

}  // namespace quillbrook::testing
