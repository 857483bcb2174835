#pragma once

#include "terminal/keys/second_codes.h"
#include "terminal/streams/standard_streams.h"
#include "terminal/terminal.h"
#include "terminal/terminal_device.h"

namespace terminal {

// The terminal the program runs in, reached apart from the standard streams
// (/dev/tty, the console's CONIN$ and CONOUT$) so that it serves with them
// redirected. Without one, clearing does nothing and a wait returns -1 at
// once. The platform's device holds and reads the input; what a wait
// returns is worked out here, the same everywhere.
class ControllingTerminal final : public Terminal {
public:
  explicit ControllingTerminal(BufferedInput &input) : device_(input) {}

  void clearScreen() override { device_.clearScreen(); }
  int waitForKey() override;

private:
  TerminalDevice device_;
  PendingCode pendingCode_;
};

} // namespace terminal
