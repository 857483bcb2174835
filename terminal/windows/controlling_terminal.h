#pragma once

#include "terminal/keys.h"
#include "terminal/streams.h"
#include "terminal/terminal.h"
#include "terminal/windows/console_handle.h"
#include "terminal/windows/input_mode.h"

#include <cstdint>

namespace terminal {

// The console the program runs in, reached through CONIN$ and CONOUT$ so
// that it serves with standard input and output redirected. Without one,
// clearing does nothing and a wait returns -1 at once.
class ControllingTerminal final : public Terminal {
public:
  ControllingTerminal();
  // The console is asked nothing, so nothing typed is held back for input.
  explicit ControllingTerminal(BufferedInput & /*input*/) : ControllingTerminal() {}

  void clearScreen() override;
  int waitForKey() override;

private:
  ConsoleHandle input_;
  ConsoleHandle screen_;
  std::uint16_t colours_ = 0; // in effect when the program started
  EndingWatch endingWatch_;
  PendingCode pendingCode_;
};

} // namespace terminal
