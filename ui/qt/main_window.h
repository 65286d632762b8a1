// main_window.h: the program's only window, a small caption-less panel that stays on top.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include "base/one_shot_timer.h"
#include "base/window_rect.h"
#include "ui/panel_folding.h"
#include "ui/panel_geometry.h"
#include "ui/reaction_turn.h"

class QLabel;

namespace quillbrook {

struct ControlLayout;

class DropDownList;
class HexPathEdit;
class HintDisplay;
class ImageButton;
class InfoLink;
class StatusPicture;

// Created hidden at its design size, centred on the primary screen, opaque and not on top. It has
// two heights: collapsed it shows only the status picture and the buttons of its top row, expanded
// all controls; every change of height keeps its left and top edges and its width. The user moves
// it by dragging its background and cannot resize it. Files dropped on it are taken only once it
// has been shown.
//
// The controls lie in a client area inside a one-pixel frame, at fixed places in client
// coordinates. Their behaviour beyond what a widget does belongs to the program: it connects to
// their signals, fills the lists and sets the texts.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = kPanelDesignWidth;
  static constexpr int kDesignHeight = kPanelDesignHeight;
  static constexpr int kCollapsedHeight = kPanelCollapsedHeight;
  static constexpr int kExpandedHeight = kPanelExpandedHeight;
  // Drawn by the window itself: without a title bar the desktop draws no border either.
  static constexpr int kFrameWidth = 1;
  // Opacity after ApplyOverlay, out of 255.
  static constexpr int kOverlayAlpha = kPanelOverlayAlpha;
  static constexpr std::chrono::milliseconds kCollapseDelay = PanelFolding::kCollapseDelay;

  // The window's timers (the collapse and the hints') come from `timers`, which must outlive it.
  explicit MainWindow(TimerFactory& timers);
  ~MainWindow() override;

  // Outer geometry, frame included, in screen pixels.
  WindowRect outerRect() const;
  // Also the only way besides the height changes below to change the size.
  void setOuterRect(const WindowRect& rect);
  // Takes the place and size saved at an earlier close, unless no screen shows any of it: then the
  // window stays where it is, centred at its design size as it was created. Nothing is saved by
  // this; the next close saves wherever the window is then.
  void ApplySavedRect(const WindowRect& saved);

  // Set once the window has been shown for the first time; until then its position is not worth
  // saving. From then on it takes dropped files.
  bool shownOnce() const { return shownOnce_; }
  void markShownOnce();

  // The expanded and collapsed heights, as PanelFolding keeps them for this window.
  bool Expanded() const { return folding_.Expanded(); }
  void ToggleExpanded() { folding_.Toggle(); }
  void ExpandWindow() { folding_.Expand(); }
  void CollapseWindow() { folding_.Collapse(); }
  void StartCollapseTimer() { folding_.StartCollapseTimer(); }
  bool CollapseTimerRunning() const { return folding_.CollapseTimerRunning(); }

  // The window's own reactions to the user (the options button, a drop) are handed to `turn`,
  // which runs each at once or keeps it for later, in order with the program's own reactions.
  // Until it is set they run at once.
  void SetReactionTurn(ReactionTurn::Turn turn) { reactionTurn_.Set(std::move(turn)); }

  // Puts the window on top of others and makes it see-through to kOverlayAlpha of 255.
  void ApplyOverlay();

  // Replaces the hint of a control that has a tooltip, on screen at once if it is shown. False,
  // and nothing changes, for a control without a tooltip.
  bool SetHint(const QWidget* control, const QString& text);
  const HintDisplay& Hints() const { return *hints_; }

  // The controls, in the order of their creation.
  StatusPicture* statusPicture() const { return statusPicture_; }
  ImageButton* closeButton() const { return closeButton_; }
  ImageButton* optionsButton() const { return optionsButton_; }
  ImageButton* autoFlashButton() const { return autoFlashButton_; }
  QLabel* portLabel() const { return portLabel_; }
  QLabel* hexLabel() const { return hexLabel_; }
  QLabel* typeLabel() const { return typeLabel_; }
  DropDownList* portBox() const { return portBox_; }
  HexPathEdit* hexPathEdit() const { return hexPathEdit_; }
  DropDownList* typeBox() const { return typeBox_; }
  ImageButton* manualFlashButton() const { return manualFlashButton_; }
  ImageButton* logShownButton() const { return logShownButton_; }
  ImageButton* noLogButton() const { return noLogButton_; }
  InfoLink* infoLink() const { return infoLink_; }
  ImageButton* rescanPortsButton() const { return rescanPortsButton_; }
  ImageButton* addTypeButton() const { return addTypeButton_; }

  // The area the controls are placed in, inside the frame.
  QWidget* clientArea() const { return client_; }

 signals:
  // A close request, from the close button or from the system, before the window closes.
  void closing();
  // Files dropped on the window, full local paths in the order the source lists them. The window
  // has already expanded.
  void filesDropped(const QStringList& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SetWindowFlagsKeepingRole(Qt::WindowFlags flags);
  void SetOuterHeight(int height);
  void PlaceClientArea();
  void CreateControls();
  QWidget* CreateControl(const ControlLayout& layout);
  template <typename Widget>
  Widget* Control(const char* name) const;

  TimerFactory& timers_;
  ReactionTurn reactionTurn_;
  PanelFolding folding_;
  std::unique_ptr<HintDisplay> hints_;
  bool shownOnce_ = false;
  // Set while the window follows the pointer itself because the desktop cannot move it.
  bool followingPointer_ = false;
  QPoint grabOffset_;

  QWidget* client_ = nullptr;
  StatusPicture* statusPicture_ = nullptr;
  ImageButton* closeButton_ = nullptr;
  ImageButton* optionsButton_ = nullptr;
  ImageButton* autoFlashButton_ = nullptr;
  QLabel* portLabel_ = nullptr;
  QLabel* hexLabel_ = nullptr;
  QLabel* typeLabel_ = nullptr;
  DropDownList* portBox_ = nullptr;
  HexPathEdit* hexPathEdit_ = nullptr;
  DropDownList* typeBox_ = nullptr;
  ImageButton* manualFlashButton_ = nullptr;
  ImageButton* logShownButton_ = nullptr;
  ImageButton* noLogButton_ = nullptr;
  InfoLink* infoLink_ = nullptr;
  ImageButton* rescanPortsButton_ = nullptr;
  ImageButton* addTypeButton_ = nullptr;
};

}  // namespace quillbrook
