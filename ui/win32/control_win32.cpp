// control_win32.cpp: a child control that owns its window and handles the notifications it sends.
#include "ui/win32/control_win32.h"

namespace quillbrook {

namespace {

// A window property rather than GWLP_USERDATA, which the system's own control classes leave to
// the program but a subclass of ours may want for itself.
constexpr wchar_t kControlProperty[] = L"QuillbrookControl";

ControlWin32* ControlOf(HWND window) {
  return window == nullptr ? nullptr
                           : static_cast<ControlWin32*>(GetPropW(window, kControlProperty));
}

}  // namespace

ControlWin32::~ControlWin32() {
  if (window_ != nullptr && IsWindow(window_)) {
    RemovePropW(window_, kControlProperty);
    DestroyWindow(window_);
  }
}

void ControlWin32::Attach(HWND window) {
  window_ = window;
  if (window_ != nullptr) {
    SetPropW(window_, kControlProperty, this);
  }
}

bool ControlWin32::OnNotification(UINT, WPARAM, LPARAM, LRESULT&) {
  return false;
}

bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND sender = nullptr;
  switch (message) {
    case WM_COMMAND:
      sender = reinterpret_cast<HWND>(lParam);
      break;
    case WM_NOTIFY:
      sender = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
      sender = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_CTLCOLORSTATIC:
      sender = reinterpret_cast<HWND>(lParam);
      break;
    default:
      return false;
  }
  ControlWin32* control = ControlOf(sender);
  return control != nullptr && control->OnNotification(message, wParam, lParam, result);
}

}  // namespace quillbrook
