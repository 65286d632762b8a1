// picture_file.cpp: a picture of the program's resources, read from its file the first time it is
// drawn.
#include "ui/qt/picture_file.h"

#include <QFileInfo>
#include <QImageReader>

#include <utility>

namespace quillbrook {

namespace {

QImage Opaque(const QImage& picture) {
  if (picture.isNull() || !picture.hasAlphaChannel()) {
    return picture;
  }
  return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

PictureFile::PictureFile(const QImage& image) : image_(Opaque(image)) {}

PictureFile::PictureFile(QString path) : path_(std::move(path)) {}

const QImage& PictureFile::Image() const {
  if (!image_) {
    image_ = path_.isEmpty() ? QImage() : Opaque(Read(path_));
  }
  return *image_;
}

QImage PictureFile::Read(const QString& path) {
  QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace quillbrook
