// picture_file.h: a picture of the program's resources, read from its file the first time it is
// drawn.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quillbrook {

// Either a picture already in memory or the path of a picture file. A file is read at the first
// call of Image() and kept; a file that cannot be read gives a null image then. Pictures are drawn
// opaque, as a bitmap is blitted: one that carries an alpha channel shows its colours, and what
// lies behind it never shows through.
class PictureFile {
 public:
  PictureFile() = default;
  explicit PictureFile(const QImage& image);
  explicit PictureFile(QString path);

  const QImage& Image() const;

  // Reads a picture file in the format its name ends in. Only that format's reader is asked: left
  // to guess, Qt loads every image format plugin to ask each whether it knows the file.
  static QImage Read(const QString& path);

 private:
  QString path_;
  mutable std::optional<QImage> image_;
};

}  // namespace quillbrook
