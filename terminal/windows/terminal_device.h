#pragma once

#include "terminal/keys/keys.h"
#include "terminal/streams/standard_streams.h"
#include "terminal/windows/console_handle.h"
#include "terminal/windows/raw_input.h"
#include "terminal/windows/terminal_hold.h"

#include <cstdint>
#include <optional>

namespace terminal::windows {

// The console the program runs in, reached through CONIN$ and CONOUT$.
// Without one, clearing does nothing and no raw input can be held.
class TerminalDevice {
public:
  // The console is asked nothing, so nothing typed is held back for input.
  explicit TerminalDevice(BufferedInput &input);

  void clearScreen();
  // Raw input for one wait; not active when the console cannot be used.
  RawInput holdRawInput();
  // One key press, read with the input held raw; empty if the console fails.
  std::optional<Key> readKey();

private:
  ConsoleHandle input_;
  ConsoleHandle screen_;
  std::uint16_t colours_ = 0; // in effect when the program started
  TerminalHold hold_;
};

} // namespace terminal::windows
