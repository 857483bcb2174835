#pragma once

// The terminal as the purchase dialogue uses it: the screen is cleared once,
// keys are waited for one press at a time, and all text goes through the
// standard streams by the rules of streams.h. Each platform has its own
// files: posix/ for terminals reached through /dev/tty, windows/ for the
// Windows console; keys.h holds the second codes both give.
//
// On POSIX terminals, what the program writes (nothing when TERM is dumb or
// unset; posix/controlling_terminal.cc). The last four only to a terminal
// that answered the first two as kitty's keyboard protocol says
// (posix/protocol_probe.cc); posix/terminal_hold.cc and raw_mode.cc write them.
//
//   ESC [ ? u    at the start, before the clear: kitty's keyboard flags?
//   ESC [ c      and the device attributes, which every terminal answers
//   ESC [ H      cursor to row 1, column 1
//   ESC [ 2 J    erase the whole screen in the current colours
//   ESC [ > 0 u  at the start: push a keyboard mode of classic keys
//   ESC [ = 1 u  at each wait: disambiguate keys, so Esc is ESC [ 27 u
//   ESC [ = 0 u  after each wait: classic keys again
//   ESC [ < u    at the end, also on a signal or a stop: pop that mode
//
// The replies ESC [ ? flags u and ESC [ ? attributes c, up to a second after
// asking, are kept out of the keys and the reads; what was typed around
// them is kept, in order.
//
// What a wait understands (posix/key_decoder.cc, with the numbers and finals
// of posix/sequence_keys.cc). A character returns its code; a special key
// returns 0 and leaves its second code for the next wait (keys.cc).
// The modifier m in the forms below is 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8
// (xterm) or + Super 8 + Hyper 16 + Meta 32 + Caps Lock 64 + Num Lock 128
// (kitty); it may carry kitty's event type as m:e (1 press, 2 repeat,
// 3 release, which is skipped).
//
//   byte 00-7F           that character (Ctrl+C is 3, Esc alone is 27)
//   UTF-8 sequence       that character; a malformed one is U+FFFD
//   byte 80-FF alone     that byte as a Latin-1 character
//   ESC, then nothing    Esc, once the Esc delay (25 ms) has passed
//   ESC key              Alt with that key: a special key
//   ESC [ A B C D        Up, Down, Right, Left       also ESC [ 1 ; m A ...
//   ESC [ H F E G        Home, End, keypad 5         also ESC [ 1 ; m H ...
//                        and for A-D, H, F the older ESC [ m A (m 2-16)
//   ESC [ Z              Shift+Tab                   also ESC [ 1 ; m Z
//   ESC [ P Q R S        F1-F4                       also ESC [ 1 ; m P ...
//   ESC O A-D H F E P-S  as ESC [ with that letter   also ESC O m A ...
//   ESC O j-y M X        keypad * + , - . / 0-9, Enter, =   (characters)
//   ESC [ n ~            1 7 Home, 2 Insert, 3 Delete, 4 8 End, 5 Page Up,
//                        6 Page Down, 11-15 F1-F5 (13 is kitty's F3), 17-21
//                        F6-F10, 23 24 F11 F12, 25 26 28 29 31-34
//                        Shift+F3-F10; ESC [ n ; m ~
//   ESC [ n $ ^ @        the same keys with Shift, Ctrl, Ctrl+Shift (rxvt);
//                        $ after more than one number is an intermediate
//   ESC [ a-d            Shift+Up, Down, Right, Left (rxvt)
//   ESC O a-d            Ctrl+Up, Down, Right, Left (rxvt)
//   ESC [ [ A-E          F1-F5 (Linux console)
//   ESC ESC sequence     that key with Alt
//   ESC [ c ; m u        the key with code c (fixterms, xterm's formatOtherKeys 1)
//   ESC [ c:s:b ; m:e ; t u   the same, kitty's full form: s the shifted code,
//                        b the base layout's, t the text (s alone is used)
//   ESC [ 27 ; m ; c ~   the same (xterm's modifyOtherKeys)
//                        A character c is that character: Ctrl gives the
//                        control character (Ctrl+C 3, Ctrl+Space 0), Shift
//                        takes s, Alt makes it special, Shift+Tab is
//                        Shift+Tab, with Ctrl or Alt too.
//                        kitty's own numbers: 57344-57347 Esc Enter Tab
//                        Backspace, 57348-57357 Insert Delete Left Right Up
//                        Down Page Up Page Down Home End, 57364-57398 F1-F35
//                        (F13 is Shift+F1, F25 Ctrl+F1), 57399-57416 keypad
//                        characters, 57417-57427 keypad keys.
//
// Consumed and skipped, ending no wait:
//
//   ESC [ M and three bytes           X10 mouse
//   ESC [ I, ESC [ O                  focus
//   CSI with a private marker < = > ? or an intermediate (SGR mouse, device
//                                     attributes, kitty's flags, mode reports)
//   ESC [ 200 ~ ... ESC [ 201 ~       a bracketed paste, whole
//   ESC ] ... BEL or ESC \            OSC: a reply such as a colour report
//   ESC P, X, ^, _ ... ESC \          DCS, SOS, PM, APC
//   ESC [ c ; m u with c 57358-57363, 57428-57454 (lock, modifier and media
//                                     keys alone), releases, and every other
//                                     complete CSI
//
// A sequence left unfinished when the Esc delay passes is dropped, except
// ESC [, ESC O, ESC ], ESC P, ESC X, ESC ^, ESC _ alone, which are Alt with
// that key. A string or paste that pauses for 500 ms is dropped; one cut by
// a byte that cannot be part of it (a control key, ESC and anything but \)
// is dropped and that byte read afresh, so no key is swallowed.
//
// On the Windows console nothing is written as escapes: the screen buffer is
// filled with blanks in the starting colours, and each wait switches the
// input out of ENABLE_LINE_INPUT, ENABLE_ECHO_INPUT, ENABLE_PROCESSED_INPUT
// and ENABLE_VIRTUAL_TERMINAL_INPUT. What a wait makes of the input records
// (windows/key_record.cc), with the modifiers from the control-key state:
//
//   key-down with a character    that character; a surrogate pair is one
//   VK_ESCAPE                    Esc, 27, with or without a character
//   Alt (no Ctrl) with one       Alt with that character: a special key
//   Alt and Ctrl (AltGr) with one  that character
//   VK_TAB with Shift            Shift+Tab, with Ctrl or Alt too, with or
//                                without a character
//   VK_UP DOWN RIGHT LEFT HOME END PRIOR NEXT INSERT DELETE CLEAR
//                                Up ... Page Up, Page Down, Insert, Delete,
//                                keypad 5
//   VK_F1-VK_F12, VK_F13-VK_F24  F1-F12, Shift+F1-F12
//   release of VK_MENU with a character  the character typed as Alt and its
//                                number on the keypad
//
// Skipped: key-ups, mouse, window-size, menu and focus records, keypad digits
// held with Alt (a character's number being typed), and every other key
// without a character (Shift, Ctrl, Alt, the Windows and lock keys alone).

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

} // namespace terminal
