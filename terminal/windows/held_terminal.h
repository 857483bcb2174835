#pragma once

#include "terminal/signals/hold_state.h"

namespace terminal::windows::held {

// The one console held, which the console's control handler reaches: its
// state, and what carries out the actions that state says. The handler runs
// on a thread of its own, and every change of the console's mode is made
// under one lock with it; an ending keeps the lock, so that nothing is
// changed once it has put everything back.

// Holds the console's input from now on and installs the control handler.
// False if a console is held already.
bool begin(void *console);
// Puts back everything of the program's and removes the handler.
void letGo();

// Each changes what the program wants of the console and carries it out;
// false if the console could not be given it.
bool beginWait(signals::Reading reading);
bool endWait(signals::Reading reading);

} // namespace terminal::windows::held
