#include "terminal/posix/terminal_hold.h"

#include "terminal/posix/held_terminal.h"

namespace terminal::posix {

TerminalHold::TerminalHold(const FileDescriptor &tty) : taken_(tty && held::take(tty.get())) {}

TerminalHold::~TerminalHold() {
  if (taken_) {
    held::letGo();
  }
}

void TerminalHold::speaksKeyboardProtocol() {
  if (taken_) {
    held::speaksKeyboardProtocol();
  }
}

RawInput TerminalHold::rawInput(signals::Reading reading) {
  return {reading, taken_ && held::beginWait(reading)};
}

} // namespace terminal::posix
