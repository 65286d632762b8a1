// panel_folding.cpp: whether the panel is expanded or collapsed, and the delayed collapse after its
// start.
#include "ui/panel_folding.h"

#include <utility>

#include "ui/panel_geometry.h"

namespace quillbrook {

// The expiry reaches Collapse through `this`; collapseTimer_ is declared last, so it is built
// after setOuterHeight_ and destroyed before it.
PanelFolding::PanelFolding(TimerFactory& timers, std::function<void(int height)> setOuterHeight)
    : setOuterHeight_(std::move(setOuterHeight)),
      collapseTimer_(timers.CreateTimer(kCollapseDelay, [this] { Collapse(); })) {}

PanelFolding::~PanelFolding() = default;

void PanelFolding::Toggle() {
  expanded_ = !expanded_;
  // Collapsed to expanded sends kPanelExpandedHeight (212); a second Toggle sends
  // kPanelCollapsedHeight (56).
  setOuterHeight_(expanded_ ? kPanelExpandedHeight : kPanelCollapsedHeight);
}

void PanelFolding::Expand() {
  if (!expanded_) {
    Toggle();
  }
}

void PanelFolding::Collapse() {
  // The flag is set rather than inverted, so a window that is already collapsed still gets the
  // collapsed height.
  expanded_ = false;
  setOuterHeight_(kPanelCollapsedHeight);
}

void PanelFolding::StartCollapseTimer() {
  collapseTimer_->Start();
}

bool PanelFolding::CollapseTimerRunning() const {
  return collapseTimer_->IsRunning();
}

}  // namespace quillbrook
