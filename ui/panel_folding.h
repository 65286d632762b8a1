// panel_folding.h: whether the panel is expanded or collapsed, and the delayed collapse after its
// start.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "base/one_shot_timer.h"

namespace quillbrook {

// Keeps the expanded flag and gives the window the height that goes with it, through a callback
// that changes only the outer height (the window keeps its left and top edges and its width).
// Created collapsed without touching the height: the window may be showing its design height or a
// saved one until the first change.
class PanelFolding {
 public:
  static constexpr std::chrono::milliseconds kCollapseDelay{100};

  // The countdown runs on `timers`, which must outlive this. `setOuterHeight` may be called from
  // the countdown's expiry.
  PanelFolding(TimerFactory& timers, std::function<void(int height)> setOuterHeight);
  ~PanelFolding();
  PanelFolding(const PanelFolding&) = delete;
  PanelFolding& operator=(const PanelFolding&) = delete;

  bool Expanded() const { return expanded_; }
  // Inverts Expanded, then takes the expanded or the collapsed height. The options button's action.
  void Toggle();
  // Expands unless already expanded; an expanded window keeps whatever height it has.
  void Expand();
  // Ends collapsed at kPanelCollapsedHeight, also when it already was: the window may have been
  // shown with a saved height of any size.
  void Collapse();

  // Starts the one-shot countdown of kCollapseDelay after which the window collapses; a running
  // countdown goes on rather than starting over.
  void StartCollapseTimer();
  bool CollapseTimerRunning() const;

 private:
  std::function<void(int)> setOuterHeight_;
  bool expanded_ = false;
  std::unique_ptr<OneShotTimer> collapseTimer_;
};

}  // namespace quillbrook
