// image_button_win32.h: a caption-less push button that shows one of three pictures.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/win32/control_win32.h"

namespace quillbrook {

// The normal picture, one for the pointer resting over the button and one for the button held
// down, the bitmap resources first, first + 1 and first + 2 of the program. A missing mouse-over or
// pressed picture falls back to the normal one; without a normal picture the button draws nothing.
// The picture is drawn opaque and unscaled at the top-left corner, with no border, focus frame or
// caption. A click (press and release on the button) runs onClick.
class ImageButtonWin32 : public ControlWin32 {
 public:
  enum class Look { kNormal, kMouseOver, kPressed };

  ImageButtonWin32(HWND parent, int id, const RECT& place, int firstPicture,
                   std::function<void()> onClick);
  ~ImageButtonWin32() override;

  Look CurrentLook() const;
  // The picture drawn for the current look; null when there is nothing to draw.
  HBITMAP CurrentPicture() const;

  bool OnNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  void SetPointerOver(bool over);

  HBITMAP normal_;
  HBITMAP mouseOver_;
  HBITMAP pressed_;
  std::function<void()> onClick_;
  bool pointerOver_ = false;
};

}  // namespace quillbrook
