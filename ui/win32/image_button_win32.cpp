// image_button_win32.cpp: a caption-less push button that shows one of three pictures.
#include "ui/win32/image_button_win32.h"

#include <commctrl.h>

#include "ui/win32/resource_ids.h"

namespace quillbrook {

namespace {

HBITMAP LoadPicture(int number) {
  return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(QUILLBROOK_BITMAP_BASE + number),
                                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void DrawPicture(HDC target, HBITMAP picture) {
  BITMAP size{};
  if (picture == nullptr || GetObjectW(picture, sizeof(size), &size) == 0) {
    return;
  }
  HDC source = CreateCompatibleDC(target);
  const HGDIOBJ old = SelectObject(source, picture);
  BitBlt(target, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace

ImageButtonWin32::ImageButtonWin32(HWND parent, int id, const RECT& place, int firstPicture,
                                   std::function<void()> onClick)
    : normal_(LoadPicture(firstPicture)),
      mouseOver_(LoadPicture(firstPicture + 1)),
      pressed_(LoadPicture(firstPicture + 2)),
      onClick_(std::move(onClick)) {
  Attach(CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_OWNERDRAW, place.left, place.top,
                         place.right - place.left, place.bottom - place.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr));
  SetWindowSubclass(Handle(), &ImageButtonWin32::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
}

ImageButtonWin32::~ImageButtonWin32() {
  RemoveWindowSubclass(Handle(), &ImageButtonWin32::Subclass, 0);
  for (HBITMAP picture : {normal_, mouseOver_, pressed_}) {
    if (picture != nullptr) {
      DeleteObject(picture);
    }
  }
}

ImageButtonWin32::Look ImageButtonWin32::CurrentLook() const {
  if ((SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0) {
    return Look::kPressed;
  }
  return pointerOver_ ? Look::kMouseOver : Look::kNormal;
}

HBITMAP ImageButtonWin32::CurrentPicture() const {
  if (normal_ == nullptr) {
    return nullptr;
  }
  switch (CurrentLook()) {
    case Look::kPressed:
      return pressed_ != nullptr ? pressed_ : normal_;
    case Look::kMouseOver:
      return mouseOver_ != nullptr ? mouseOver_ : normal_;
    case Look::kNormal:
      break;
  }
  return normal_;
}

bool ImageButtonWin32::OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_DRAWITEM) {
    // The pressed state is the button's own; the drawing asks for it there, not in the item state,
    // so that CurrentPicture and the screen always agree.
    DrawPicture(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, CurrentPicture());
    result = TRUE;
    return true;
  }
  // An owner-drawn button reports a second click within the double-click time as a double click;
  // for these buttons it is one more click, or two quick clicks on Options would toggle once.
  if (message == WM_COMMAND &&
      (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)) {
    if (onClick_) {
      onClick_();
    }
    result = 0;
    return true;
  }
  return false;
}

void ImageButtonWin32::SetPointerOver(bool over) {
  if (pointerOver_ == over) {
    return;
  }
  pointerOver_ = over;
  InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT CALLBACK ImageButtonWin32::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
  auto* button = reinterpret_cast<ImageButtonWin32*>(self);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!button->pointerOver_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        button->SetPointerOver(true);
      }
      break;
    case WM_MOUSELEAVE:
      button->SetPointerOver(false);
      break;
    case WM_ERASEBKGND:
      // The picture covers the button; erasing first would flicker.
      return 1;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace quillbrook
