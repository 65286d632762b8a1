// reaction_turn.h: where the window's own reactions to the user run, at once or in the program's
// order.
#pragma once

#include <functional>
#include <utility>

namespace quillbrook {

// The window's reactions (the options button, a drop) must not overtake the program's own, which
// may still be queued; the program hands in a turn that runs each at once or keeps it for later.
// Until it does, there is nothing to wait for and they run at once.
class ReactionTurn {
 public:
  using Turn = std::function<void(std::function<void()>)>;

  // Replaces any earlier turn; an empty one makes reactions run at once again.
  void Set(Turn turn) { turn_ = std::move(turn); }

  void Run(std::function<void()> reaction) const {
    if (turn_) {
      turn_(std::move(reaction));
    } else {
      reaction();
    }
  }

 private:
  Turn turn_;
};

}  // namespace quillbrook
