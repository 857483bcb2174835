#include "terminal/posix/raw_input.h"

#include "terminal/posix/terminal_hold.h"

#include <termios.h>

namespace terminal::posix {

namespace {

termios rawFrom(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

} // namespace

RawInput::RawInput(int tty, bool keyboardProtocol) {
  termios saved{};
  // Read in the foreground only: in the background it would be the shell's mode.
  if (tty < 0 || !awaitForeground(tty) || ::tcgetattr(tty, &saved) != 0) {
    return;
  }
  active_ = TerminalHold::beginWait(saved, rawFrom(saved), keyboardProtocol);
}

RawInput::~RawInput() { restore(); }

bool RawInput::restore() {
  if (!active_) {
    return true;
  }
  active_ = false;
  return TerminalHold::endWait();
}

} // namespace terminal::posix
