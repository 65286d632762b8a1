// message_window_win32.h: a hidden message-only window whose messages go to one handler.
#pragma once

#include <windows.h>

#include <functional>

namespace quillbrook {

// Timers and hand-overs need a window to receive their messages on the thread that created it; a
// message-only window takes no place on the desktop and no broadcasts. The handler runs on that
// thread for every message the window receives; it returns whether it took the message.
class MessageWindowWin32 {
 public:
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  // Throws std::runtime_error when the system cannot create the window.
  explicit MessageWindowWin32(Handler handler);
  ~MessageWindowWin32();
  MessageWindowWin32(const MessageWindowWin32&) = delete;
  MessageWindowWin32& operator=(const MessageWindowWin32&) = delete;

  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handler handler_;
  HWND window_ = nullptr;
};

}  // namespace quillbrook
