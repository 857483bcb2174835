/*
 * Hands a raw wait back to the hold.
 */
#include "terminal/posix/raw_input.h"

#include "terminal/posix/held_terminal.h"

namespace terminal::posix {

RawInput::~RawInput() { restore(); }

bool RawInput::restore() {
  if (!active_) {
    return true;
  }
  // Cleared first, so the destructor won't retry a failure.
  active_ = false;
  return held::endWait(reading_);
}

} // namespace terminal::posix
