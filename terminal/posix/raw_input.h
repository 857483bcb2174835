#pragma once

#include "terminal/signals/hold_state.h"

#include <utility>

namespace terminal::posix {

// The terminal in raw input for one wait, as the terminal's hold set it, for
// as long as this lives: no echo, no line editing, and no keys that signal
// or stop the program, so every key reaches the reader; for key presses on
// a terminal that speaks kitty's keyboard protocol, also its disambiguated
// keys, so that a lone Esc needs no delay. Nothing already typed is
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

  // Puts the line input back; false if the terminal refused it.
  bool restore();

private:
  friend class TerminalHold;
  RawInput(signals::Reading reading, bool active) : reading_(reading), active_(active) {}

  signals::Reading reading_;
  bool active_;
};

} // namespace terminal::posix
