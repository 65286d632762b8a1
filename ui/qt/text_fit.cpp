// text_fit.cpp: keeps a label's text inside the width it has, whatever fonts the desktop offers.
#include "ui/qt/text_fit.h"

#include <QFontMetrics>
#include <QLabel>

namespace quillbrook {

bool FitLabelText(QLabel& label, int width) {
  if (label.sizeHint().width() <= width) {
    return false;
  }
  // Fonts of other metrics than the ones the window was drawn for (DejaVu Sans is wider than
  // Arial) would otherwise push the text past the control or the window's edge.
  QFont font = label.font();
  const double designSize = font.pointSizeF();
  for (double size = designSize - 0.5; size >= kSmallestFittedPointSize; size -= 0.5) {
    font.setPointSizeF(size);
    label.setFont(font);
    if (label.sizeHint().width() <= width) {
      return true;
    }
  }
  // The margins and indent around the text stay as they are; only the text itself gives way.
  const QString text = label.text();
  const int room = width - (label.sizeHint().width() - label.fontMetrics().horizontalAdvance(text));
  label.setText(label.fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, room)));
  return true;
}

}  // namespace quillbrook
