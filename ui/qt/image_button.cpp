// image_button.cpp: a caption-less push button that shows one of three pictures.
#include "ui/qt/image_button.h"

#include <QEnterEvent>
#include <QPainter>

namespace quillbrook {

// Each PictureFile holds an image given ready-made, so nothing is read from disk for this button.
ImageButton::ImageButton(const QImage& normal, const QImage& mouseOver, const QImage& pressed,
                         QWidget* parent)
    : QAbstractButton(parent), normal_(normal), mouseOver_(mouseOver), pressed_(pressed) {}

ImageButton::ImageButton(const QString& normalPath, const QString& mouseOverPath,
                         const QString& pressedPath, QWidget* parent)
    : QAbstractButton(parent),
      normal_(normalPath),
      mouseOver_(mouseOverPath),
      pressed_(pressedPath) {}

QImage ImageButton::LoadPicture(const QString& path) {
  return PictureFile::Read(path);
}

// Held down wins over hover: a pressed button under the pointer shows the pressed picture.
ImageButton::Look ImageButton::CurrentLook() const {
  if (isDown()) {
    return Look::Pressed;
  }
  return pointerOver_ ? Look::MouseOver : Look::Normal;
}

// A null normal picture is returned for every look, so the button draws nothing at all; a missing
// mouse-over or pressed picture falls back to the normal one.
const QImage& ImageButton::CurrentPicture() const {
  const QImage& normal = normal_.Image();
  if (normal.isNull()) {
    return normal;
  }
  switch (CurrentLook()) {
    case Look::Pressed:
      return pressed_.Image().isNull() ? normal : pressed_.Image();
    case Look::MouseOver:
      return mouseOver_.Image().isNull() ? normal : mouseOver_.Image();
    case Look::Normal:
      break;
  }
  return normal;
}

// Without a normal picture the button still asks for 20 by 20 pixels; otherwise it asks for the
// picture's own size.
QSize ImageButton::sizeHint() const {
  const QImage& normal = normal_.Image();
  return normal.isNull() ? QSize(20, 20) : normal.size();
}

// Drawn unscaled at the top-left corner; a null picture returns before any painter is made.
void ImageButton::paintEvent(QPaintEvent* /*event*/) {
  const QImage& picture = CurrentPicture();
  if (picture.isNull()) {
    return;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
}

// update() redraws at once, so the mouse-over picture appears without waiting for another event.
void ImageButton::enterEvent(QEnterEvent* event) {
  pointerOver_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
  pointerOver_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace quillbrook
