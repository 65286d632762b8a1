// window_test_helpers.cpp: real windows for the tests of the Windows view parts, their pixels read
// back, and the pointer and buttons as the system would report them.
#include "tests/ui/win32/window_test_helpers.h"

#include "base/wide_text_win.h"

namespace quillbrook::testing {

namespace {

constexpr wchar_t kPanelClass[] = L"QuillbrookTestPanel";

void RegisterPanelClassOnce() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kPanelClass;
  RegisterClassExW(&windowClass);
}

// A 32-bit top-down bitmap of the window's client size, selected into a memory device context.
class MemoryBitmap {
 public:
  explicit MemoryBitmap(SIZE size) : size_(size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    // A colour no view paints, so that a pixel left unpainted shows.
    RECT all{0, 0, size.cx, size.cy};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc_, &all, magenta);
    DeleteObject(magenta);
  }
  ~MemoryBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  HDC Dc() const { return dc_; }
  std::vector<Rgb> Pixels() const {
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits_);
    std::vector<Rgb> pixels(words, words + static_cast<std::size_t>(size_.cx) * size_.cy);
    for (Rgb& pixel : pixels) {
      pixel &= 0xFFFFFF;
    }
    return pixels;
  }

 private:
  SIZE size_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

TestPanel::TestPanel(int left, int top, int width, int height) {
  RegisterPanelClassOnce();
  window_ = CreateWindowExW(0, kPanelClass, L"test panel", WS_POPUP | WS_VISIBLE, left, top, width,
                            height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestPanel::~TestPanel() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
}

HWND MakeControl(HWND parent, const wchar_t* windowClass, const wchar_t* text, int left, int top,
                 int width, int height, DWORD style) {
  return CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                         height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

std::vector<Rgb> Painted(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const SIZE size = ClientSize(window);
  MemoryBitmap bitmap(size);
  HDC dc = GetDC(window);
  BitBlt(bitmap.Dc(), 0, 0, size.cx, size.cy, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  return bitmap.Pixels();
}

std::vector<Rgb> Printed(HWND window) {
  MemoryBitmap bitmap(ClientSize(window));
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Dc()), PRF_CLIENT);
  return bitmap.Pixels();
}

StatusFrame TopLeft(const std::vector<Rgb>& pixels, int width, int height) {
  StatusFrame frame;
  // A window that could not be read shows as magenta, which no view paints.
  frame.Fill(0xFF00FF);
  if (pixels.size() < static_cast<std::size_t>(width) * height) {
    return frame;
  }
  for (int y = 0; y < StatusFrame::kSize && y < height; ++y) {
    for (int x = 0; x < StatusFrame::kSize && x < width; ++x) {
      frame.Set(x, y, pixels[static_cast<std::size_t>(y) * width + x]);
    }
  }
  return frame;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void MovePointer(HWND control, int x, int y) {
  POINT screen{x, y};
  ClientToScreen(control, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  Pump();
}

void Press(HWND control, int x, int y) {
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  Pump();
}

void Release(HWND control, int x, int y) {
  SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Pump();
}

void Leave(HWND control) {
  SendMessageW(control, WM_MOUSELEAVE, 0, 0);
  Pump();
}

std::string WindowTextUtf8(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

}  // namespace quillbrook::testing
