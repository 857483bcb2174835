#include "terminal/windows/terminal_hold.h"

#include "terminal/windows/held_terminal.h"

namespace terminal::windows {

TerminalHold::TerminalHold(const ConsoleHandle &input) : active_(input && held::begin(input.get())) {}

TerminalHold::~TerminalHold() {
  if (active_) {
    held::letGo();
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the terminal, which the hold owns
RawInput TerminalHold::rawInput(signals::Reading reading) {
  return {reading, active_ && held::beginWait(reading)};
}

} // namespace terminal::windows
