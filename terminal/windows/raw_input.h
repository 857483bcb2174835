#pragma once

#include "terminal/signals/hold_state.h"

#include <utility>

namespace terminal::windows {

// The console's input raw for one wait, as the console's hold set it, for as
// long as this lives: no line input, no echo, and Ctrl+C read as a key
// rather than handled, with keys arriving as key records even where an
// earlier program asked for escape sequences. Nothing already typed is
// discarded on the way in or out.
class RawInput {
public:
  RawInput(RawInput &&other) noexcept
      : reading_(other.reading_), active_(std::exchange(other.active_, false)) {}
  RawInput(const RawInput &) = delete;
  RawInput &operator=(const RawInput &) = delete;
  RawInput &operator=(RawInput &&) = delete;
  ~RawInput();

  [[nodiscard]] bool active() const { return active_; }

  // Puts the line input back; false if the console refused it.
  bool restore();

private:
  friend class TerminalHold;
  RawInput(signals::Reading reading, bool active) : reading_(reading), active_(active) {}

  signals::Reading reading_;
  bool active_;
};

} // namespace terminal::windows
