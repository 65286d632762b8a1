// text_fit.cpp: keeps a label's text inside the width it has, whatever fonts the desktop offers.
#include "ui/qt/text_fit.h"

#include <QLabel>

namespace quillbrook {

bool FitLabelText(QLabel& label, int width) {
  const QFont designFont = label.font();
  const QString designText = label.text();
  // Measured as the label lays itself out, so that its margins, indent and frame count as well:
  // the width is what the label asks for with that text in that size.
  QFont font = designFont;
  const auto measure = [&](const std::string& text, double pointSize) {
    font.setPointSizeF(pointSize);
    label.setFont(font);
    label.setText(QString::fromStdString(text));
    return label.sizeHint().width();
  };
  const FittedText fitted =
      FitText(designText.toStdString(), designFont.pointSizeF(), width, measure);
  font.setPointSizeF(fitted.pointSize);
  label.setFont(fitted.changed ? font : designFont);
  label.setText(fitted.changed ? QString::fromStdString(fitted.text) : designText);
  return fitted.changed;
}

}  // namespace quillbrook
