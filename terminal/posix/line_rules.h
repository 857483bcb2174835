#pragma once

#include "terminal/lines/line_editor.h"

#include <termios.h>

namespace terminal::posix {

// The editing characters and echo of a terminal's line input.
lines::LineRules lineRulesOf(const termios &lineInput);

} // namespace terminal::posix
