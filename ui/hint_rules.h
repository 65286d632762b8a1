// hint_rules.h: when a control's tooltip appears, changes and goes, apart from how it is drawn.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "base/one_shot_timer.h"
#include "base/window_rect.h"

namespace quillbrook {

// A control as the front end knows it (a widget, a window handle); the rules only compare it.
using HintControl = const void*;

struct ScreenPoint {
  int x;
  int y;

  bool operator==(const ScreenPoint&) const = default;
};

// The one tip window of a front end.
class HintSurface {
 public:
  virtual ~HintSurface() = default;
  // Shows the tip with `text` (never empty) for `control`, placed for the pointer at `pointer`
  // (see TipPlace).
  virtual void Show(HintControl control, const std::string& text, ScreenPoint pointer) = 0;
  // Replaces the text of the tip on screen, which grows or shrinks with it.
  virtual void SetText(const std::string& text) = 0;
  virtual void Hide() = 0;
  // Whether the control can be seen at all: a tip is never shown for a hidden one.
  virtual bool IsVisible(HintControl control) const = 0;
};

// One tip serves every control that was given a tooltip. The tip appears once the pointer has
// rested on the control for kRestDelay and goes away after kShowTime, when the pointer leaves,
// when a mouse button is pressed on the control or when the control is hidden; after going away
// on its own or for a press it waits for the pointer to leave and come back.
class HintRules {
 public:
  static constexpr std::chrono::milliseconds kRestDelay{500};
  static constexpr std::chrono::milliseconds kShowTime{5000};

  // `timers` and `surface` must outlive the rules.
  HintRules(TimerFactory& timers, HintSurface& surface);
  ~HintRules();
  HintRules(const HintRules&) = delete;
  HintRules& operator=(const HintRules&) = delete;

  // Gives the control a tooltip with the text; a control that has one keeps it. A tooltip with an
  // empty text shows nothing until SetHint gives it one.
  void AddTip(HintControl control, const std::string& text);
  bool HasTip(HintControl control) const;
  // The text of the control's tooltip; empty for a control without one.
  std::string Hint(HintControl control) const;
  // Replaces the text, on screen at once if the tip is shown for the control. A control without a
  // tooltip is left alone: returns false.
  bool SetHint(HintControl control, const std::string& text);
  // The control is gone: its tooltip too, and the tip if it was shown or coming for it.
  void Forget(HintControl control);

  // What the front end sees of the pointer and the buttons on a control with a tooltip.
  void PointerEntered(HintControl control, ScreenPoint pointer);
  void PointerMoved(HintControl control, ScreenPoint pointer);
  // The pointer left the control, or the control was hidden.
  void PointerGone(HintControl control);
  void ButtonPressed(HintControl control);

  bool IsShown() const { return shown_; }
  // The control the tip is shown for; null while none is.
  HintControl ShownFor() const { return shown_ ? hovered_ : nullptr; }

 private:
  void Retire(HintControl control);
  void ShowTip();
  void HideTip();

  HintSurface& surface_;
  std::map<HintControl, std::string> hints_;
  HintControl hovered_ = nullptr;
  // The tip went away on its own or for a press; it waits for the pointer to leave.
  bool retired_ = false;
  bool shown_ = false;
  ScreenPoint pointer_{0, 0};
  std::unique_ptr<OneShotTimer> restTimer_;
  std::unique_ptr<OneShotTimer> showTimer_;
};

// Where a tip of `tipWidth` x `tipHeight` goes for the pointer at `pointer`: 20 px below it, as
// the desktop's tips sit below a usual arrow pointer, moved left or right into `workArea`, and
// above the pointer instead when it would leave the work area's bottom.
ScreenPoint TipPlace(ScreenPoint pointer, int tipWidth, int tipHeight, const WindowRect& workArea);

}  // namespace quillbrook
