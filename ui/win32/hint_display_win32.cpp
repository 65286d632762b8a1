// hint_display_win32.cpp: the tooltips of the window's controls, one tip window for them all.
#include "ui/win32/hint_display_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include "base/wide_text_win.h"

namespace quillbrook {

namespace {

constexpr wchar_t kTipClassName[] = L"QuillbrookHintTip";
// The border's width on each side.
constexpr int kBorder = 1;

// The class sets no background brush. TipProc answers WM_ERASEBKGND and paints every pixel of the
// tip itself.
void RegisterTipClassOnce(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kTipClassName;
  // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which is what "once" means here.
  RegisterClassExW(&windowClass);
}

// HintControl is the handle rules_ keep for a control. AddTip hands them the control's HWND, so
// this only casts it back.
HWND AsWindow(HintControl control) {
  return static_cast<HWND>(const_cast<void*>(control));
}

}  // namespace

// Passing this as the creation parameter lets TipProc find the display from WM_NCCREATE on. rules_
// gets *this so that it can call back Show, SetText, Hide and IsVisible.
HintDisplayWin32::HintDisplayWin32(TimerFactory& timers, HFONT hintFont)
    : font_(hintFont), rules_(timers, *this) {
  RegisterTipClassOnce(&HintDisplayWin32::TipProc);
  // Topmost, so that it shows over the always-on-top panel; a tool window has no task-bar button;
  // never activated, so that showing it takes the focus from no one.
  tip_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTipClassName, L"",
                         WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

// Controls destroyed earlier have already left watched_ at their WM_NCDESTROY, so only live
// subclasses are removed here. Clearing GWLP_USERDATA first makes the messages DestroyWindow sends
// find no display.
HintDisplayWin32::~HintDisplayWin32() {
  for (HWND control : watched_) {
    RemoveWindowSubclass(control, &HintDisplayWin32::ControlProc, reinterpret_cast<UINT_PTR>(this));
  }
  if (tip_ != nullptr) {
    SetWindowLongPtrW(tip_, GWLP_USERDATA, 0);
    DestroyWindow(tip_);
  }
}

// A control already known to rules_ is ignored, so a second AddTip neither subclasses twice nor
// replaces its text.
void HintDisplayWin32::AddTip(HWND control, const std::string& text) {
  if (control == nullptr || !IsWindow(control) || rules_.HasTip(control)) {
    return;
  }
  // The subclass id is this display's address, so that RemoveWindowSubclass in the destructor
  // removes just this display's hook.
  if (!SetWindowSubclass(control, &HintDisplayWin32::ControlProc, reinterpret_cast<UINT_PTR>(this),
                         reinterpret_cast<DWORD_PTR>(this))) {
    // Without its messages the tip could never show or go: the control gets none.
    return;
  }
  watched_.insert(control);
  rules_.AddTip(control, text);
}

bool HintDisplayWin32::HasTip(HWND control) const {
  return rules_.HasTip(control);
}

std::string HintDisplayWin32::Hint(HWND control) const {
  return rules_.Hint(control);
}

bool HintDisplayWin32::SetHint(HWND control, const std::string& text) {
  return rules_.SetHint(control, text);
}

bool HintDisplayWin32::IsShown() const {
  return rules_.IsShown();
}

HWND HintDisplayWin32::ShownFor() const {
  return AsWindow(rules_.ShownFor());
}

HWND HintDisplayWin32::TipWindow() const {
  return tip_;
}

// self is the display given to SetWindowSubclass in AddTip.
LRESULT CALLBACK HintDisplayWin32::ControlProc(HWND control, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
  auto* display = reinterpret_cast<HintDisplayWin32*>(self);
  // The tip only looks on, before the control acts: a press retires the tip before the click
  // it starts can change the hint. The control gets every message.
  display->Watch(control, message, wParam, lParam);
  const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
  // WM_NCDESTROY is a window's last message; the subclass is removed only after the control has
  // had it.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, &HintDisplayWin32::ControlProc, id);
  }
  return result;
}

// Turns a control's own messages into the rules' events, with pointer positions in screen
// coordinates.
void HintDisplayWin32::Watch(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(control, &at);
      // A move counts as an entry whenever tracked_ names another control. Example: the pointer
      // goes straight from A to B; B's first move finds tracked_ == A and enters B. A's late
      // WM_MOUSELEAVE then finds tracked_ == B, leaves it set, and still reports A gone.
      if (tracked_ != control) {
        // Windows tells of a leave only when asked, once per entry.
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = control;
        TrackMouseEvent(&track);
        tracked_ = control;
        rules_.PointerEntered(control, {at.x, at.y});
      } else {
        rules_.PointerMoved(control, {at.x, at.y});
      }
      break;
    }
    case WM_MOUSELEAVE:
      if (tracked_ == control) {
        tracked_ = nullptr;
      }
      rules_.PointerGone(control);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      rules_.ButtonPressed(control);
      break;
    // Hiding a control counts as the pointer leaving it. Clearing tracked_ makes the first move
    // after it shows again an entry, which asks for a new leave notice.
    case WM_SHOWWINDOW:
      if (wParam == FALSE) {
        if (tracked_ == control) {
          tracked_ = nullptr;
        }
        rules_.PointerGone(control);
      }
      break;
    case WM_DESTROY:
      if (tracked_ == control) {
        tracked_ = nullptr;
      }
      rules_.Forget(control);
      break;
    // Dropped here, so that the destructor never touches a destroyed handle.
    case WM_NCDESTROY:
      watched_.erase(control);
      break;
    default:
      break;
  }
}

// One tip window serves every control, so only the text and the pointer matter. Place reads
// pointer_.
void HintDisplayWin32::Show(HintControl /*control*/, const std::string& text, ScreenPoint pointer) {
  pointer_ = pointer;
  text_ = WideFromUtf8(text);
  SetWindowTextW(tip_, text_.c_str());
  Place();
  ShowWindow(tip_, SW_SHOWNOACTIVATE);
}

// The tip's size follows its text, so the tip is placed again and repainted where it shows.
void HintDisplayWin32::SetText(const std::string& text) {
  text_ = WideFromUtf8(text);
  SetWindowTextW(tip_, text_.c_str());
  Place();
  InvalidateRect(tip_, nullptr, TRUE);
}

void HintDisplayWin32::Hide() {
  ShowWindow(tip_, SW_HIDE);
}

bool HintDisplayWin32::IsVisible(HintControl control) const {
  return IsWindowVisible(AsWindow(control)) != FALSE;
}

// Measures with the font and flags that PaintTip draws with, so the text fits exactly, then adds
// kBorder on each side. Example: text 100 by 13 pixels gives a tip 102 by 15.
void HintDisplayWin32::Place() {
  RECT textRect{0, 0, 0, 0};
  if (HDC dc = GetDC(tip_)) {
    const HGDIOBJ previous = SelectObject(dc, font_);
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &textRect,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(tip_, dc);
  }
  const int width = textRect.right - textRect.left + 2 * kBorder;
  const int height = textRect.bottom - textRect.top + 2 * kBorder;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  const HMONITOR nearest =
      MonitorFromPoint(POINT{pointer_.x, pointer_.y}, MONITOR_DEFAULTTONEAREST);
  // Used only when no monitor's work area can be read; otherwise TipPlace fits the tip into the
  // work area of the monitor nearest the pointer.
  ScreenPoint place{pointer_.x, pointer_.y + 20};
  if (nearest != nullptr && GetMonitorInfoW(nearest, &monitor)) {
    const RECT& work = monitor.rcWork;
    place = TipPlace(pointer_, width, height,
                     {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  SetWindowPos(tip_, HWND_TOPMOST, place.x, place.y, width, height, SWP_NOACTIVATE);
}

void HintDisplayWin32::PaintTip(HDC dc) const {
  RECT client;
  GetClientRect(tip_, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // FrameRect draws one pixel, which matches kBorder; the text is inset by that much.
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT text = client;
  InflateRect(&text, -kBorder, -kBorder);
  const HGDIOBJ previous = SelectObject(dc, font_);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text,
            DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  SelectObject(dc, previous);
}

// Messages sent before WM_NCCREATE, or after the destructor clears the slot, find self null. They
// get the default handling.
LRESULT CALLBACK HintDisplayWin32::TipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(tip, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<HintDisplayWin32*>(GetWindowLongPtrW(tip, GWLP_USERDATA));
  switch (message) {
    case WM_NCHITTEST:
      // Clicks go through to whatever lies below.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (self != nullptr) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(tip, &paint);
        self->PaintTip(dc);
        EndPaint(tip, &paint);
        return 0;
      }
      break;
    // Draws into the device context that the sender passes in wParam, with no BeginPaint.
    case WM_PRINTCLIENT:
      if (self != nullptr) {
        self->PaintTip(reinterpret_cast<HDC>(wParam));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(tip, message, wParam, lParam);
}

}  // namespace quillbrook
