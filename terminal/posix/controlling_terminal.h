#pragma once

#include "terminal/keys.h"
#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/terminal_hold.h"
#include "terminal/terminal.h"

namespace terminal {

// The program's controlling terminal, reached through /dev/tty so that it
// serves with standard input and output redirected. Without one, or without
// a hold on it (an orphaned job), clearing does nothing and a wait returns -1
// at once.
class ControllingTerminal final : public Terminal {
public:
  ControllingTerminal();

  void clearScreen() override;
  int waitForKey() override;

private:
  FileDescriptor tty_;
  bool escapes_; // the terminal understands escape sequences
  TerminalHold hold_;
  PendingCode pendingCode_;
};

} // namespace terminal
