#pragma once

#include <termios.h>

namespace terminal::posix {

// Until the program's job is the terminal's foreground job, stops the job
// (SIGTTIN) as any terminal program does, so that nothing is read from or
// written to a terminal that the shell has, and no mode of the shell's is
// taken for the program's. False if the job can never get the terminal (an
// orphaned job, whose shell has gone, or SIGTTIN ignored): it is not stopped.
// Where the foreground job lies outside the program's PID namespace
// (tcgetpgrp answers 0), the terminal itself is asked; the first process of
// such a namespace, which its own signals cannot stop, waits as if stopped.
bool awaitForeground(int tty);

// The program's hold on its terminal for the whole run. Taking it waits
// until the program is in the foreground (started with &, it stops until
// fg); on a terminal that speaks kitty's protocol it then pushes the
// program's keyboard mode, and letting go pops it. A job
// that can never have the terminal gets no hold, and the program then leaves
// the terminal alone. While it is held, SIGINT, SIGTERM, SIGHUP and SIGQUIT
// put the terminal back before they end the program, and SIGTSTP puts it
// back before the program stops and, once the program is in the foreground
// again, takes its modes up again. A signal that was ignored when the hold
// was taken stays ignored. There is one hold at a time: signal handlers can
// reach only one.
class TerminalHold {
public:
  explicit TerminalHold(int tty);
  TerminalHold(const TerminalHold &) = delete;
  TerminalHold &operator=(const TerminalHold &) = delete;
  ~TerminalHold();

  [[nodiscard]] bool taken() const { return taken_; }

  // The terminal speaks kitty's keyboard protocol: pushes the program's mode.
  void useKeyboardProtocol() const;

  // Every change of the terminal's mode for a wait is made here, with the
  // signals the hold handles blocked throughout, so that a handler never
  // finds the terminal and what it knows of it out of step. beginWait
  // switches the input from `saved` to `raw`, with kitty's keys
  // disambiguated if asked; endWait puts classic keys and `saved` back.
  // Each is false if the terminal refused the mode.
  static bool beginWait(const termios &saved, const termios &raw, bool disambiguate);
  static bool endWait();

private:
  bool taken_ = false;
};

} // namespace terminal::posix
