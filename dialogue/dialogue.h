#pragma once

#include "dialogue/console.h"
#include "dialogue/furniture.h"

namespace dialogue {

// Clears the screen, then prices one order a pass for as long as the user
// answers "yes". Returns the exit status: 0 when the user stops, 1 when the
// input ends first.
int runPurchaseDialogue(Console &console);

// The same on the program's own terminal and standard streams.
int runPurchaseDialogue();

} // namespace dialogue
