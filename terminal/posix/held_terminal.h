#pragma once

#include "terminal/signals/hold_state.h"

#include <chrono>

namespace terminal::posix::held {

// The one terminal held, which the signal handlers reach: its state, and
// what carries out the actions that state says, in a handler or with the
// handled signals blocked. Signal context begins here: the handlers in
// held_terminal.cc, and everything they call (job_control.h, writeAll of
// descriptor_io.h), are async-signal-safe.

// Holds tty from now on: installs the handlers and waits until the program's
// job is the terminal's foreground job. False if a terminal is held already
// or the job can never have this one (an orphaned job, SIGTTIN ignored).
bool begin(int tty);
// Puts back everything of the program's and removes the handlers.
void letGo();

// Each changes what the program wants of the terminal and carries it out;
// false if the terminal could not be given it.
bool speaksKeyboardProtocol();
bool beginWait(signals::Reading reading);
bool endWait(signals::Reading reading);
// A quiet spell that lasts while the replies to the questions may come, and
// ends when that time is up, whatever the program is doing then; its end
// before that is endWait's.
bool beginQuietSpell(std::chrono::milliseconds lasting);
// The terminal is in the program's raw input now.
bool rawOnTerminal();

} // namespace terminal::posix::held
