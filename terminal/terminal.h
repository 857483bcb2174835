#pragma once

// The terminal as the purchase dialogue uses it: the screen is cleared once,
// keys are waited for one press at a time, and all text goes through the
// standard streams by the rules of streams.h.
//
// What the program writes to the terminal (never when TERM is dumb or unset):
//
//   ESC [ H      cursor to row 1, column 1
//   ESC [ 2 J    erase the whole screen in the current colours
//
// What a wait understands. A character returns its code; a special key
// returns 0 and leaves its second code for the next wait (special_keys.cc).
// The modifier m in the forms below is 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
//
//   byte 00-7F           that character (Ctrl+C is 3, Esc alone is 27)
//   UTF-8 sequence       that character; a malformed one is U+FFFD
//   byte 80-FF alone     that byte as a Latin-1 character
//   ESC, then nothing    Esc, once the Esc delay (25 ms) has passed
//   ESC key              Alt with that key: a special key
//   ESC [ A B C D        Up, Down, Right, Left       also ESC [ 1 ; m A ...
//   ESC [ H F E G        Home, End, keypad 5         also ESC [ 1 ; m H ...
//   ESC [ Z              Shift+Tab
//   ESC [ P Q R S        F1-F4                       also ESC [ 1 ; m P ...
//   ESC O A-D H F E P-S  as ESC [ with that letter   also ESC O m A ...
//   ESC O j-y M X        keypad * + , - . / 0-9, Enter, =   (characters)
//   ESC [ n ~            1 7 Home, 2 Insert, 3 Delete, 4 8 End, 5 Page Up,
//                        6 Page Down, 11-15 F1-F5, 17-21 F6-F10, 23 24 F11
//                        F12, 25 26 28 29 31-34 Shift+F3-F10; ESC [ n ; m ~
//   ESC [ n $ ^ @        the same keys with Shift, Ctrl, Ctrl+Shift (rxvt)
//   ESC [ a-d            Shift+Up, Down, Right, Left (rxvt)
//   ESC O a-d            Ctrl+Up, Down, Right, Left (rxvt)
//   ESC [ [ A-E          F1-F5 (Linux console)
//   ESC ESC sequence     that key with Alt
//
// Consumed and skipped, ending no wait: ESC [ M and three bytes (X10 mouse),
// CSI with a private marker or a ':' (SGR mouse, other reports), ESC [ I and
// ESC [ O (focus), and every other complete CSI. A sequence left unfinished
// when the Esc delay passes is dropped, except ESC [ and ESC O alone, which
// are Alt+[ and Alt+O.

#include "terminal/file_descriptor.h"
#include "terminal/streams.h"
#include "terminal/terminal_hold.h"

#include <optional>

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
  // its character code, or 0 for a special key, whose second code the next
  // call returns at once; -1 if the terminal cannot be used.
  virtual int waitForKey() = 0;
};

// The program's controlling terminal, reached through /dev/tty so that it
// serves with standard input and output redirected. Without one, clearing
// does nothing and a wait returns -1 at once.
class ControllingTerminal final : public Terminal {
public:
  ControllingTerminal();

  void clearScreen() override;
  int waitForKey() override;

private:
  FileDescriptor tty_;
  bool escapes_; // the terminal understands escape sequences
  TerminalHold hold_;
  std::optional<int> pendingCode_;
};

} // namespace terminal
