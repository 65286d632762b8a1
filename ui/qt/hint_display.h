// hint_display.h: the tooltips of the window's controls.
#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QString>

#include "base/one_shot_timer.h"
#include "ui/hint_rules.h"

class QLabel;
class QWidget;

namespace quillbrook {

// One tip window serves every control that was given a tooltip, on the rules of ui/hint_rules.h:
// it appears once the pointer has rested on the control for kRestDelay, below the pointer, and
// goes away after kShowTime, when the pointer leaves, when a mouse button is pressed on the
// control or when the control is hidden. Its text is plain (an ampersand is shown as typed), never
// wrapped, in the hint font, black on white with no margins. Qt's own QToolTip fixes its delays,
// margins and wrapping for the whole application, so it cannot give these.
class HintDisplay : public QObject, private HintSurface {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRestDelay = HintRules::kRestDelay;
  static constexpr std::chrono::milliseconds kShowTime = HintRules::kShowTime;

  explicit HintDisplay(TimerFactory& timers, QObject* parent = nullptr);
  ~HintDisplay() override;

  // Gives the control a tooltip with the text. A tooltip with an empty text shows nothing until
  // SetHint gives it one.
  void AddTip(QWidget* control, const QString& text);
  bool HasTip(const QWidget* control) const;
  // The text of the control's tooltip; empty for a control without one.
  QString Hint(const QWidget* control) const;
  // Replaces the text of the control's tooltip, on screen at once if the tip is shown for it. A
  // control without a tooltip is left alone: returns false.
  bool SetHint(const QWidget* control, const QString& text);

  bool IsShown() const;
  const QWidget* ShownFor() const;
  const QLabel& TipWindow() const { return *tip_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(HintControl control, const std::string& text, ScreenPoint pointer) override;
  void SetText(const std::string& text) override;
  void Hide() override;
  bool IsVisible(HintControl control) const override;

  std::unique_ptr<QLabel> tip_;
  HintRules rules_;
};

}  // namespace quillbrook
