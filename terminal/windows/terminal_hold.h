#pragma once

namespace terminal::windows {

// The program's hold on its console for the whole run. While it lives, an
// end that comes from outside the program (Ctrl+Break, Ctrl+C outside a
// wait, the console window closed, logging off, shutting down) puts back
// the input mode a wait has saved before the program ends. Ctrl+C raised as
// an event during a wait is the wait's key instead.
class TerminalHold {
public:
  TerminalHold();
  TerminalHold(const TerminalHold &) = delete;
  TerminalHold &operator=(const TerminalHold &) = delete;
  ~TerminalHold();

  // A wait has switched the console's input out of `saved`, or switched back.
  static void beginWait(void *console, unsigned long saved);
  static void endWait();
};

} // namespace terminal::windows
