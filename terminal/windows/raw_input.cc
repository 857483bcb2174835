/*
 * Ends a wait's raw input at most once: active_ is cleared first, so later calls return true.
 */
#include "terminal/windows/raw_input.h"

#include "terminal/windows/held_terminal.h"

namespace terminal::windows {

RawInput::~RawInput() { restore(); }

bool RawInput::restore() {
  if (!active_) {
    return true;
  }
  active_ = false;
  return held::endWait(reading_);
}

} // namespace terminal::windows
