#include "terminal/posix/terminal_hold.h"

#include "terminal/posix/held_terminal.h"

namespace terminal::posix {

TerminalHold::TerminalHold(const FileDescriptor &tty) : active_(tty && held::begin(tty.get())) {}

TerminalHold::~TerminalHold() {
  if (active_) {
    held::letGo();
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the terminal, which the hold owns
void TerminalHold::speaksKeyboardProtocol() {
  if (active_) {
    held::speaksKeyboardProtocol();
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the terminal, which the hold owns
RawInput TerminalHold::rawInput(signals::Reading reading) {
  return {reading, active_ && held::beginWait(reading)};
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the terminal, which the hold owns
RawInput TerminalHold::quietSpell(std::chrono::milliseconds lasting) {
  return {signals::Reading::quietSpell, active_ && held::beginQuietSpell(lasting)};
}

bool TerminalHold::rawOnTerminal() const { return active_ && held::rawOnTerminal(); }

} // namespace terminal::posix
