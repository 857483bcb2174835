#pragma once

#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/raw_input.h"
#include "terminal/signals/hold_state.h"

#include <chrono>

namespace terminal::posix {

// The program's hold on its terminal for the whole run, the one owner of
// the terminal's modes. Making it waits until the program is in the
// foreground (started with &, it stops until fg); a job that can never have
// the terminal gets no hold, and the program then leaves the terminal
// alone. While it is held, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE put the
// terminal back before they end the program, and SIGTSTP puts it back before
// the program stops and sets its modes again once the program is in the
// foreground again; a signal that was ignored when the hold was made stays
// ignored. Letting go puts everything back. There is one hold at a time: a
// second is not active.
class TerminalHold {
public:
  explicit TerminalHold(const FileDescriptor &tty);
  TerminalHold(const TerminalHold &) = delete;
  TerminalHold &operator=(const TerminalHold &) = delete;
  ~TerminalHold();

  [[nodiscard]] bool active() const { return active_; }

  // The terminal speaks kitty's keyboard protocol: the program's keyboard
  // mode is pushed for the rest of the run, and popped at its end.
  void speaksKeyboardProtocol();
  // Raw input for one wait, until restored; not active when the terminal
  // cannot be used.
  RawInput rawInput(signals::Reading reading);
  // Raw input while the replies to the questions may come, for as long as
  // that lasts at most, whatever the program is doing then.
  RawInput quietSpell(std::chrono::milliseconds lasting);
  // The terminal is in raw input now: what reaches it is not echoed.
  [[nodiscard]] bool rawOnTerminal() const;

private:
  bool active_ = false;
};

} // namespace terminal::posix
