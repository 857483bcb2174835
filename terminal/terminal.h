#pragma once

// The terminal as the purchase dialogue uses it: the screen is cleared once,
// keys are waited for one press at a time, and all text goes through the
// standard streams by the rules of streams/. controlling_terminal.h
// is the terminal the program runs in: one wait for every platform, over the
// platform's device (terminal_device.h) in posix/ or windows/. What a wait
// returns for a key press (keys/keys.h) is worked out in
// keys/second_codes.cc.
//
// Each input form has a room of its own, with the list of its forms:
//
//   bytes/sequences.h         every sequence written to a POSIX terminal,
//                             and what becomes of the replies
//   bytes/byte_decoder.h      every form a POSIX terminal sends, the event
//                             it is, and the handler and table that read it
//   records/record_decoder.h  every console key record, from
//                             ReadConsoleInputW on Windows or from
//                             win32-input-mode anywhere
//
// On the Windows console nothing is written as escapes: the screen buffer is
// filled with blanks in the starting colours (TerminalDevice::clearScreen),
// and each wait switches the input out of ENABLE_LINE_INPUT,
// ENABLE_ECHO_INPUT, ENABLE_PROCESSED_INPUT and ENABLE_VIRTUAL_TERMINAL_INPUT
// (windows/held_terminal.cc).

namespace terminal {

class Terminal {
public:
  Terminal() = default;
  Terminal(const Terminal &) = delete;
  Terminal &operator=(const Terminal &) = delete;
  virtual ~Terminal() = default;

  // Blanks the screen and puts the cursor at the top-left cell.
  virtual void clearScreen() = 0;

  // Blocks until one key is pressed and consumes it, without echo or Enter:
  // its character code, or 0 for a special key or one typed with Alt, whose
  // second code the next call returns at once; -1 if the terminal cannot be
  // used.
  virtual int waitForKey() = 0;
};

} // namespace terminal
