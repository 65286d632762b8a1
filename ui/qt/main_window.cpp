// main_window.cpp: the program's only window, a small caption-less panel that stays on top.
#include "ui/qt/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QWindow>

#include <vector>

#include "ui/control_layout.h"
#include "ui/qt/control_fonts.h"
#include "ui/qt/drop_down_list.h"
#include "ui/qt/hex_path_edit.h"
#include "ui/qt/hint_display.h"
#include "ui/qt/image_button.h"
#include "ui/qt/info_link.h"
#include "ui/qt/picture_file.h"
#include "ui/qt/status_picture.h"
#include "ui/qt/task_bar.h"
#include "ui/qt/text_fit.h"
#include "ui/window_placement.h"

namespace quillbrook {

namespace {

const QColor kBackground(255, 255, 255);
const QColor kFrameColour(128, 128, 128);

// Caption-less, and a tool window so that the desktop gives it no task-bar button. Staying on top
// comes later, with the overlay.
constexpr Qt::WindowFlags kBaseFlags = Qt::Tool | Qt::FramelessWindowHint;

ImageButton* MakeButton(int normal, QWidget* parent) {
  const auto picture = [](int number) {
    return QStringLiteral(":/bitmaps/BITMAP%1.png").arg(number);
  };
  return new ImageButton(picture(normal), picture(normal + 1), picture(normal + 2), parent);
}

// Bold, at a fixed place; a font wider than the one it was drawn for shrinks rather than cuts it.
QLabel* MakeLabel(const QString& text, const QRect& place, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(false);
  QFont bold;
  bold.setBold(true);
  label->setFont(bold);
  label->setGeometry(place);
  FitLabelText(*label, place.width());
  return label;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {48, 32, 24, 16}) {
    const QString path = QStringLiteral(":/icons/icon_%1.png").arg(size);
    // Read as the buttons' pictures are: QIcon::addFile would guess the format and load every
    // image format plugin to do so.
    if (const QImage image = PictureFile::Read(path); !image.isNull()) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  return icon;
}

// Local paths of the dropped items, whole: a cut path would name another file.
QStringList DroppedPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr) {
    return paths;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      paths.append(url.toLocalFile());
    }
  }
  return paths;
}

// The window only reads the paths: the source must never take the drop for a move and delete its
// files.
bool ChooseDropAction(QDropEvent* event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      return true;
    }
  }
  return false;
}

}  // namespace

MainWindow::MainWindow(TimerFactory& timers)
    : QWidget(nullptr, kBaseFlags),
      timers_(timers),
      folding_(timers_, [this](int height) { SetOuterHeight(height); }),
      hints_(std::make_unique<HintDisplay>(timers_)) {
  SetWindowFlagsKeepingRole(kBaseFlags);
  setWindowTitle(QStringLiteral("Quillbrook"));
  setWindowIcon(ProgramIcon());

  QPalette colours = palette();
  colours.setColor(QPalette::Window, kBackground);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  setAutoFillBackground(false);
  setFont(ControlFont());

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  CreateControls();

  setOuterRect({0, 0, kDesignWidth, kDesignHeight});
  // Centred for the design size; the saved position, if any, replaces this at the first show.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - kDesignWidth) / 2,
         area.y() + (area.height() - kDesignHeight) / 2);
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  for (const ControlLayout& layout : kControlLayout) {
    QWidget* control = CreateControl(layout);
    control->setObjectName(QString::fromUtf8(layout.name.data(), std::ssize(layout.name)));
    control->setHidden(!layout.shown);
    if (!layout.hint.empty() || layout.kind == ControlKind::kStatusPicture) {
      hints_->AddTip(control, QString::fromUtf8(layout.hint.data(), std::ssize(layout.hint)));
    }
  }
  statusPicture_ = Control<StatusPicture>("StatusPicture");
  closeButton_ = Control<ImageButton>("CloseButton");
  optionsButton_ = Control<ImageButton>("OptionsButton");
  autoFlashButton_ = Control<ImageButton>("AutoFlashButton");
  portLabel_ = Control<QLabel>("PortLabel");
  hexLabel_ = Control<QLabel>("HexLabel");
  typeLabel_ = Control<QLabel>("TypeLabel");
  portBox_ = Control<DropDownList>("PortBox");
  hexPathEdit_ = Control<HexPathEdit>("HexPathEdit");
  typeBox_ = Control<DropDownList>("TypeBox");
  manualFlashButton_ = Control<ImageButton>("ManualFlashButton");
  logShownButton_ = Control<ImageButton>("LogShownButton");
  noLogButton_ = Control<ImageButton>("NoLogButton");
  infoLink_ = Control<InfoLink>("InfoLink");
  rescanPortsButton_ = Control<ImageButton>("RescanPortsButton");
  addTypeButton_ = Control<ImageButton>("AddTypeButton");

  connect(closeButton_, &ImageButton::clicked, this, &QWidget::close);
  connect(optionsButton_, &ImageButton::clicked, this,
          [this] { reactionTurn_.Run([this] { ToggleExpanded(); }); });
}

QWidget* MainWindow::CreateControl(const ControlLayout& layout) {
  const QRect place(layout.x, layout.y, layout.width, layout.height);
  const QString text = QString::fromUtf8(layout.text.data(), std::ssize(layout.text));
  switch (layout.kind) {
    case ControlKind::kStatusPicture: {
      auto* picture = new StatusPicture(client_);
      picture->setGeometry(place);
      return picture;
    }
    case ControlKind::kButton: {
      ImageButton* button = MakeButton(layout.picture, client_);
      button->setGeometry(place);
      return button;
    }
    case ControlKind::kLabel:
      return MakeLabel(text, place, client_);
    case ControlKind::kDropDownList: {
      auto* list = new DropDownList(client_);
      list->setGeometry(place);
      // The lists take the system's window colour, as an edit field does, instead of a button's.
      QPalette colours = list->palette();
      colours.setColor(QPalette::Button, colours.color(QPalette::Base));
      list->setPalette(colours);
      return list;
    }
    case ControlKind::kHexPathEdit: {
      auto* edit = new HexPathEdit(text, client_);
      edit->setGeometry(place);
      return edit;
    }
    case ControlKind::kInfoLink: {
      auto* link = new InfoLink(InfoLink::DocumentationAddress(), client_);
      link->move(place.topLeft());
      link->adjustSize();
      // The only control sized by its text; with wider fonts than Arial's it would run past the
      // frame.
      FitLabelText(*link, kDesignWidth - 2 * kFrameWidth - link->x());
      link->adjustSize();
      return link;
    }
  }
  Q_UNREACHABLE();
}

template <typename Widget>
Widget* MainWindow::Control(const char* name) const {
  return client_->findChild<Widget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

WindowRect MainWindow::outerRect() const {
  const QRect frame = frameGeometry();
  return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void MainWindow::setOuterRect(const WindowRect& rect) {
  // A desktop that draws a frame of its own after all makes the outer size larger than ours.
  const int extraWidth = frameGeometry().width() - width();
  const int extraHeight = frameGeometry().height() - height();
  move(rect.left, rect.top);
  // Fixed, so that the desktop offers the user no way to resize it.
  setFixedSize(qMax(0, rect.width - extraWidth), qMax(0, rect.height - extraHeight));
  // A hidden window hears of its new size only when shown; the controls must be in place before.
  PlaceClientArea();
}

void MainWindow::ApplySavedRect(const WindowRect& saved) {
  std::vector<WindowRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  setOuterRect(ReachablePlace(saved, outerRect(), screens));
}

void MainWindow::PlaceClientArea() {
  client_->setGeometry(rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth));
}

void MainWindow::markShownOnce() {
  shownOnce_ = true;
  setAcceptDrops(true);
}

void MainWindow::SetOuterHeight(int height) {
  WindowRect rect = outerRect();
  rect.height = height;
  setOuterRect(rect);
}

void MainWindow::ApplyOverlay() {
  SetWindowFlagsKeepingRole(windowFlags() | Qt::WindowStaysOnTopHint);
  setWindowOpacity(kOverlayAlpha / 255.0);
}

void MainWindow::SetWindowFlagsKeepingRole(Qt::WindowFlags flags) {
  // Changing the flags of a shown window hides it.
  const bool wasShown = isVisible();
  setWindowFlags(flags);
  // Qt takes tool windows for helpers whose closing does not end the program; this one is the
  // program's only window, and closing it must end the event loop.
  setAttribute(Qt::WA_QuitOnClose, true);
  // Only macOS hides tool windows while the program is not active; this one must stay.
  setAttribute(Qt::WA_MacAlwaysShowToolWindow, true);
  if (wasShown) {
    show();
  }
}

bool MainWindow::SetHint(const QWidget* control, const QString& text) {
  return hints_->SetHint(control, text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    // Sent before the window is mapped, which is when the desktop reads the request. A desktop that
    // cannot be asked still has the tool type to go by; there is nothing else to do.
    static_cast<void>(KeepOffTaskBar(*this));
  }
  QWidget::showEvent(event);
}

void MainWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  // Without a title bar the desktop draws no border either; the thin frame is drawn here.
  painter.setPen(QPen(kFrameColour, kFrameWidth));
  painter.drawRect(rect().adjusted(0, 0, -kFrameWidth, -kFrameWidth));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  PlaceClientArea();
  QWidget::resizeEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Only the background moves the window: a press that a control let pass (a label's, a
  // right-click on a button) stays where it was.
  const QWidget* hit = childAt(event->position().toPoint());
  if (hit != nullptr && hit != client_) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) {
    return;
  }
  // No window manager to move it (a bare X server): the window follows the pointer itself.
  followingPointer_ = true;
  grabOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (followingPointer_) {
    move(event->globalPosition().toPoint() - grabOffset_);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (followingPointer_ && event->buttons() == Qt::NoButton) {
    followingPointer_ = false;
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (shownOnce_ && !DroppedPaths(event->mimeData()).isEmpty() && ChooseDropAction(event)) {
    event->accept();
    return;
  }
  event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (shownOnce_ && ChooseDropAction(event)) {
    event->accept();
    return;
  }
  event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = DroppedPaths(event->mimeData());
  if (!shownOnce_ || paths.isEmpty() || !ChooseDropAction(event)) {
    event->ignore();
    return;
  }
  event->accept();
  reactionTurn_.Run([this, paths] {
    ExpandWindow();
    emit filesDropped(paths);
  });
}

}  // namespace quillbrook
