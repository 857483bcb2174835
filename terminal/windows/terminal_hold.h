#pragma once

#include "terminal/signals/hold_state.h"
#include "terminal/windows/console_handle.h"
#include "terminal/windows/raw_input.h"

namespace terminal::windows {

// The program's hold on its console for the whole run, the one owner of the
// console's input mode. While it lives, an end that comes from outside the
// program (Ctrl+Break, Ctrl+C outside a wait, the console window closed,
// logging off, shutting down) puts back the input mode a wait switched out
// of before the program ends. Ctrl+C raised as an event during a wait is the
// wait's key instead. There is one hold at a time: a second is not active.
class TerminalHold {
public:
  explicit TerminalHold(const ConsoleHandle &input);
  TerminalHold(const TerminalHold &) = delete;
  TerminalHold &operator=(const TerminalHold &) = delete;
  ~TerminalHold();

  [[nodiscard]] bool active() const { return active_; }

  // Raw input for one wait, until restored; not active when the console
  // cannot be used.
  RawInput rawInput(signals::Reading reading);

private:
  bool active_ = false;
};

} // namespace terminal::windows
