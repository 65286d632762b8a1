// status_picture_win32.cpp: the 50x50 picture that shows the flash state and flashes when clicked.
#include "ui/win32/status_picture_win32.h"

#include <windowsx.h>

#include <utility>

#include "ui/progress_mark.h"

namespace quillbrook {

namespace {

constexpr wchar_t kClassName[] = L"QuillbrookStatusPicture";

void RegisterClassOnce(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // No CS_HREDRAW/CS_VREDRAW and no background brush: every pixel is painted at once from the
  // frame, so nothing is cleared first and nothing flickers.
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which is what "once" means here.
  RegisterClassExW(&windowClass);
}

}  // namespace

StatusPictureWin32::StatusPictureWin32(HWND parent, int x, int y, std::function<void()> onClick)
    : onClick_(std::move(onClick)) {
  RegisterClassOnce(&StatusPictureWin32::WindowProc);
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, x, y, StatusFrame::kSize,
                            StatusFrame::kSize, parent, nullptr, GetModuleHandleW(nullptr), this);
}

StatusPictureWin32::~StatusPictureWin32() {
  if (window_ != nullptr) {
    // WM_NCDESTROY clears window_; the window must not call back into a destroyed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

HWND StatusPictureWin32::Handle() const {
  return window_;
}

void StatusPictureWin32::ShowFrame(const StatusFrame& frame) {
  frame_ = frame;
  if (window_ != nullptr) {
    InvalidateRect(window_, nullptr, FALSE);
  }
}

void StatusPictureWin32::ShowProgress(int percent) {
  const int clamped = ClampedProgress(percent);
  if (clamped != progress_) {
    progress_ = clamped;
    if (window_ != nullptr) {
      InvalidateRect(window_, nullptr, FALSE);
    }
  }
}

StatusFrame StatusPictureWin32::Drawn() const {
  StatusFrame drawn = frame_;
  DrawProgressMark(drawn, progress_);
  return drawn;
}

void StatusPictureWin32::Paint(HDC dc) const {
  const StatusFrame drawn = Drawn();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = StatusFrame::kSize;
  // Negative: the rows run top down, as the frame holds them.
  info.bmiHeader.biHeight = -StatusFrame::kSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, StatusFrame::kSize, StatusFrame::kSize, 0, 0, 0, StatusFrame::kSize,
                    drawn.Pixels(), &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK StatusPictureWin32::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<StatusPictureWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCCREATE) {
    self->window_ = window;
  }
  return self->OnMessage(message, wParam, lParam);
}

LRESULT StatusPictureWin32::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Painted whole in WM_PAINT.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      SetCapture(window_);
      return 0;
    case WM_LBUTTONUP: {
      if (!pressed_) {
        return 0;
      }
      pressed_ = false;
      ReleaseCapture();
      // Like a button: letting go somewhere else takes the click back.
      RECT client;
      GetClientRect(window_, &client);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&client, at) && onClick_) {
        onClick_();
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    case WM_NCDESTROY: {
      const HWND window = window_;
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace quillbrook
