#include "terminal/posix/raw_input.h"

#include "terminal/bytes/sequences.h"
#include "terminal/descriptor_io.h"
#include "terminal/posix/terminal_hold.h"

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

RawInput::RawInput(int tty, bool keyboardProtocol) : tty_(tty), keyboardProtocol_(keyboardProtocol) {
  // Read in the foreground only: in the background it would be the shell's mode.
  if (tty_ < 0 || !awaitForeground(tty_) || ::tcgetattr(tty_, &saved_) != 0) {
    return;
  }
  const termios raw = rawFrom(saved_);
  TerminalHold::beginWait(saved_, raw);
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued.
  if (::tcsetattr(tty_, TCSANOW, &raw) != 0) {
    TerminalHold::endWait();
    return;
  }
  if (keyboardProtocol_) {
    writeAll(tty_, bytes::keyboard::disambiguate);
  }
  active_ = true;
}

RawInput::~RawInput() { restore(); }

bool RawInput::restore() {
  if (!active_) {
    return true;
  }
  active_ = false;
  if (keyboardProtocol_) {
    writeAll(tty_, bytes::keyboard::classic); // before line input is back, so Ctrl+C interrupts again
  }
  const bool restored = ::tcsetattr(tty_, TCSANOW, &saved_) == 0;
  TerminalHold::endWait();
  return restored;
}

} // namespace terminal::posix
