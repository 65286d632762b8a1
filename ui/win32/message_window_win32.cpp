// message_window_win32.cpp: a hidden message-only window whose messages go to one handler.
#include "ui/win32/message_window_win32.h"

#include <stdexcept>
#include <string>

namespace quillbrook {

namespace {

constexpr wchar_t kClassName[] = L"QuillbrookMessages";

// The class is registered once per process; every instance shares Procedure and finds its object
// through GWLP_USERDATA.
ATOM RegisterMessageClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass);
}

}  // namespace

MessageWindowWin32::MessageWindowWin32(Handler handler) : handler_(std::move(handler)) {
  // The static registers once; if that fails it stays 0 and every later construction throws.
  static const ATOM registered = RegisterMessageClass(&MessageWindowWin32::Procedure);
  if (registered != 0) {
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
  }
  if (window_ == nullptr) {
    // Without it no timer would ever run out and no hand-over arrive: the program could not work.
    throw std::runtime_error("the program's message window cannot be created (system error " +
                             std::to_string(GetLastError()) + ")");
  }
}

MessageWindowWin32::~MessageWindowWin32() {
  if (window_ != nullptr) {
    // Clearing the pointer first sends the messages that arrive during destruction to
    // DefWindowProcW instead of the handler.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

LRESULT CALLBACK MessageWindowWin32::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  // WM_NCCREATE is the first message carrying lpCreateParams; any message before it finds no
  // object and gets default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MessageWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // A message the handler takes is answered with 0.
  if (self != nullptr && self->handler_ && self->handler_(message, wParam, lParam)) {
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quillbrook
