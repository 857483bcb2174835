#include "terminal/windows/terminal_hold.h"

#include "terminal/windows/held_terminal.h"

namespace terminal::windows {

TerminalHold::TerminalHold(const ConsoleHandle &input) : taken_(input && held::take(input.get())) {}

TerminalHold::~TerminalHold() {
  if (taken_) {
    held::letGo();
  }
}

RawInput TerminalHold::rawInput(signals::Reading reading) {
  return {reading, taken_ && held::beginWait(reading)};
}

} // namespace terminal::windows
