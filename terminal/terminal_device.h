#pragma once

// The platform's half of the terminal, one class of one shape in each
// backend:
//
//   explicit TerminalDevice(BufferedInput &input)   input: the standard input
//   void clearScreen()
//   RawInput holdRawInput()        raw input for one wait, not active() when
//                                  the terminal cannot be used; restore()
//                                  puts the saved mode back
//   std::optional<Key> readKey()   one key press, read with the input held
//                                  raw; empty if the terminal fails
#ifdef _WIN32
#include "terminal/windows/terminal_device.h"
namespace terminal {
using windows::TerminalDevice;
} // namespace terminal
#else
#include "terminal/posix/terminal_device.h"
namespace terminal {
using posix::TerminalDevice;
} // namespace terminal
#endif
