// hint_display.cpp: the tooltips of the window's controls.
#include "ui/qt/hint_display.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "ui/qt/control_fonts.h"

namespace quillbrook {

namespace {

// The tip is a parentless top-level window with the ToolTip flag, so it floats above the window's
// controls. ShowWithoutActivating keeps the keyboard focus in the window while the tip appears.
std::unique_ptr<QLabel> MakeTipWindow() {
  auto tip = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
  tip->setTextFormat(Qt::PlainText);
  tip->setWordWrap(false);
  tip->setFont(HintFont());
  tip->setFrameStyle(QFrame::Box | QFrame::Plain);
  tip->setLineWidth(1);
  // The text touches the border: no margin and no indent inside it.
  tip->setMargin(0);
  tip->setIndent(0);
  // Black text on white, and autoFillBackground is what makes the label paint the white Window
  // colour behind its text.
  QPalette colours = tip->palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  tip->setPalette(colours);
  tip->setAutoFillBackground(true);
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->setAttribute(Qt::WA_TransparentForMouseEvents);
  return tip;
}

// Qt reports the pointer in fractional global coordinates; the rules work in whole screen pixels,
// so the position is rounded here.
ScreenPoint ScreenPointOf(const QPointF& position) {
  const QPoint point = position.toPoint();
  return {point.x(), point.y()};
}

}  // namespace

// tip_ is declared before rules_, so the tip window already exists when rules_ is given this
// object as its surface and may call Show or Hide.
HintDisplay::HintDisplay(TimerFactory& timers, QObject* parent)
    : QObject(parent), tip_(MakeTipWindow()), rules_(timers, *this) {}

HintDisplay::~HintDisplay() = default;

void HintDisplay::AddTip(QWidget* control, const QString& text) {
  // A second AddTip for the same control is ignored, so the filter and the destroyed connection
  // are installed only once per control.
  if (control == nullptr || rules_.HasTip(control)) {
    return;
  }
  rules_.AddTip(control, text.toStdString());
  // The pointer must be seen resting, which needs its moves without a button held.
  control->setMouseTracking(true);
  control->installEventFilter(this);
  // Without this the rules would keep a dangling control after its destruction; the connection's
  // context is this object, so it dies with the HintDisplay.
  connect(control, &QObject::destroyed, this, [this, control] { rules_.Forget(control); });
}

bool HintDisplay::HasTip(const QWidget* control) const {
  return rules_.HasTip(control);
}

QString HintDisplay::Hint(const QWidget* control) const {
  return QString::fromStdString(rules_.Hint(control));
}

bool HintDisplay::SetHint(const QWidget* control, const QString& text) {
  return rules_.SetHint(control, text.toStdString());
}

bool HintDisplay::IsShown() const {
  return rules_.IsShown();
}

const QWidget* HintDisplay::ShownFor() const {
  return static_cast<const QWidget*>(rules_.ShownFor());
}

// Only controls registered through AddTip are reported to the rules; events of any other watched
// object pass untouched.
bool HintDisplay::eventFilter(QObject* watched, QEvent* event) {
  auto* control = qobject_cast<QWidget*>(watched);
  if (control != nullptr && rules_.HasTip(control)) {
    switch (event->type()) {
      case QEvent::Enter:
        rules_.PointerEntered(control,
                              ScreenPointOf(static_cast<QEnterEvent*>(event)->globalPosition()));
        break;
      case QEvent::MouseMove:
        rules_.PointerMoved(control,
                            ScreenPointOf(static_cast<QMouseEvent*>(event)->globalPosition()));
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        rules_.ButtonPressed(control);
        break;
      // A control being hidden is handed to the rules the same way as the pointer leaving it.
      case QEvent::Leave:
      case QEvent::Hide:
        rules_.PointerGone(control);
        break;
      default:
        break;
    }
  }
  // The tip only looks on; the control gets every event.
  return QObject::eventFilter(watched, event);
}

void HintDisplay::Show(HintControl /*control*/, const std::string& text, ScreenPoint pointer) {
  SetText(text);
  const QPoint at(pointer.x, pointer.y);
  // Used only when no screen contains the pointer: 20 px straight below it.
  QPoint place = at + QPoint(0, 20);
  if (const QScreen* screen = QGuiApplication::screenAt(at)) {
    // Kept on the screen the pointer is on.
    const QRect area = screen->availableGeometry();
    // The tip's width and height are already those of the new text, because SetText ran adjustSize
    // just before.
    const ScreenPoint placed = TipPlace(pointer, tip_->width(), tip_->height(),
                                        {area.x(), area.y(), area.width(), area.height()});
    place = QPoint(placed.x, placed.y);
  }
  tip_->move(place);
  tip_->show();
  tip_->raise();
}

void HintDisplay::SetText(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  tip_->setText(shown);
  // Also its window's name, which the desktop's accessibility tools and window lists read.
  tip_->setWindowTitle(shown);
  // Resizes the label to fit its unwrapped text, so Show can place the tip by its real size.
  tip_->adjustSize();
}

void HintDisplay::Hide() {
  tip_->hide();
}

// Every HintControl handed to the rules came from AddTip as a QWidget, so the cast back is exact.
bool HintDisplay::IsVisible(HintControl control) const {
  return static_cast<const QWidget*>(control)->isVisible();
}

}  // namespace quillbrook
