// hint_rules.cpp: when a control's tooltip appears, changes and goes, apart from how it is drawn.
#include "ui/hint_rules.h"

#include <algorithm>

namespace quillbrook {

namespace {

// Below the pointer's hot spot by the height of a usual arrow pointer.
constexpr int kBelowPointer = 20;

}  // namespace

HintRules::HintRules(TimerFactory& timers, HintSurface& surface)
    : surface_(surface),
      restTimer_(timers.CreateTimer(kRestDelay, [this] { ShowTip(); })),
      showTimer_(timers.CreateTimer(kShowTime, [this] { Retire(hovered_); })) {}

HintRules::~HintRules() = default;

void HintRules::AddTip(HintControl control, const std::string& text) {
  if (control != nullptr) {
    hints_.emplace(control, text);
  }
}

bool HintRules::HasTip(HintControl control) const {
  return hints_.contains(control);
}

std::string HintRules::Hint(HintControl control) const {
  const auto found = hints_.find(control);
  return found == hints_.end() ? std::string() : found->second;
}

bool HintRules::SetHint(HintControl control, const std::string& text) {
  const auto found = hints_.find(control);
  if (found == hints_.end()) {
    return false;
  }
  found->second = text;
  if (shown_ && hovered_ == control) {
    if (text.empty()) {
      HideTip();
    } else {
      surface_.SetText(text);
    }
  }
  return true;
}

void HintRules::Forget(HintControl control) {
  hints_.erase(control);
  if (hovered_ == control) {
    PointerGone(control);
  }
}

void HintRules::PointerEntered(HintControl control, ScreenPoint pointer) {
  if (!hints_.contains(control)) {
    return;
  }
  if (hovered_ != control) {
    HideTip();
    showTimer_->Stop();
    hovered_ = control;
    retired_ = false;
  }
  pointer_ = pointer;
  restTimer_->Stop();
  if (!retired_ && !shown_) {
    restTimer_->Start();
  }
}

void HintRules::PointerMoved(HintControl control, ScreenPoint pointer) {
  if (hovered_ != control) {
    // A move without an enter before it: the pointer was already there when the tip was added.
    PointerEntered(control, pointer);
    return;
  }
  pointer_ = pointer;
  // The pointer has not rested yet: the countdown starts over.
  if (!retired_ && !shown_) {
    restTimer_->Stop();
    restTimer_->Start();
  }
}

void HintRules::PointerGone(HintControl control) {
  if (hovered_ != control || control == nullptr) {
    return;
  }
  restTimer_->Stop();
  showTimer_->Stop();
  HideTip();
  hovered_ = nullptr;
  retired_ = false;
}

void HintRules::ButtonPressed(HintControl control) {
  Retire(control);
}

void HintRules::Retire(HintControl control) {
  if (hovered_ != control || control == nullptr) {
    return;
  }
  restTimer_->Stop();
  showTimer_->Stop();
  HideTip();
  retired_ = true;
}

void HintRules::ShowTip() {
  if (hovered_ == nullptr || !surface_.IsVisible(hovered_)) {
    return;
  }
  const std::string text = Hint(hovered_);
  if (text.empty()) {
    return;
  }
  surface_.Show(hovered_, text, pointer_);
  shown_ = true;
  showTimer_->Start();
}

void HintRules::HideTip() {
  if (shown_) {
    shown_ = false;
    surface_.Hide();
  }
}

ScreenPoint TipPlace(ScreenPoint pointer, int tipWidth, int tipHeight, const WindowRect& workArea) {
  const int right = workArea.left + workArea.width;
  const int bottom = workArea.top + workArea.height;
  // A tip wider than the work area starts at its left edge: its beginning is what is read.
  const int x = std::clamp(pointer.x, workArea.left, std::max(workArea.left, right - tipWidth));
  int y = pointer.y + kBelowPointer;
  if (y + tipHeight > bottom) {
    y = pointer.y - tipHeight - 1;
  }
  return {x, y};
}

}  // namespace quillbrook
