// control_win32.h: a child control that owns its window and handles the notifications it sends.
#pragma once

#include <windows.h>

namespace quillbrook {

// The parent hands each notification back to the control that sent it (ReflectToControl), so that
// a control class holds its own behaviour, whatever window it lies in.
class ControlWin32 {
 public:
  virtual ~ControlWin32();
  ControlWin32(const ControlWin32&) = delete;
  ControlWin32& operator=(const ControlWin32&) = delete;

  HWND Handle() const { return window_; }

  // A notification this control sent to its parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
  // WM_CTLCOLORSTATIC). True when the control took it; result is then the parent's answer.
  virtual bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  ControlWin32() = default;
  // Takes ownership of window, which must be a fresh child window of any class.
  void Attach(HWND window);

 private:
  HWND window_ = nullptr;
};

// For a parent's window procedure: hands a notification of WM_COMMAND, WM_NOTIFY, WM_DRAWITEM or
// WM_CTLCOLORSTATIC to the ControlWin32 that sent it. True, with the answer in result, when one
// took it.
bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace quillbrook
