#pragma once

// The terminal the program runs in, as this platform offers it.
#ifdef _WIN32
#include "terminal/windows/controlling_terminal.h"
#else
#include "terminal/posix/controlling_terminal.h"
#endif
