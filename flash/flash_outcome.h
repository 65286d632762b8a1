// flash_outcome.h: how a flash ended, as the value every listener of the flash receives.
#pragma once

#include <string>
#include <utility>

namespace quillbrook {

// Done, or failed with one plain reason for the user ("port not found - is the board plugged
// in?"), never both: a flash that could not tell how it ended is a failure.
struct FlashOutcome {
  bool done = false;
  std::string reason;  // empty when done

  static FlashOutcome Done() { return FlashOutcome{true, {}}; }
  static FlashOutcome Failed(std::string reason) { return FlashOutcome{false, std::move(reason)}; }
  bool operator==(const FlashOutcome&) const = default;
};

}  // namespace quillbrook
