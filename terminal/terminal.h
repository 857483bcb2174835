#pragma once

// The terminal as the purchase dialogue uses it: the screen is cleared once,
// keys are waited for one press at a time, and all text goes through the
// standard streams by the rules of streams.h. controlling_terminal.h is the
// terminal the program runs in: one wait for every platform, over the
// platform's device (terminal_device.h) in posix/ or windows/. The decoders
// there read key presses (keys.h); what a wait returns for one is worked out
// in second_codes.cc.
//
// On POSIX terminals, what the program writes (nothing when TERM is dumb or
// unset), and the code that writes it:
//
//   ESC [ ? u    at the start, before the clear: kitty's     protocol_probe.h
//                keyboard flags?                             (protocolQuery)
//   ESC [ c      the device attributes?
//   ESC [ 6 n    and the cursor's position, which every
//                terminal answers, last
//   ESC [ H      cursor to row 1, column 1                   TerminalDevice::
//   ESC [ 2 J    erase the whole screen in the current       clearScreen
//                colours
//   ESC [ > 0 u  at the start: push a keyboard mode of       terminal_hold.h
//                classic keys                                (keyboard::)
//   ESC [ = 1 u  at each wait: disambiguate keys, so Esc
//                is ESC [ 27 u
//   ESC [ = 0 u  after each wait: classic keys again
//   ESC [ < u    at the end, also on a signal or a stop:
//                pop that mode
//
// The last four only to a terminal that answered the first two as kitty's
// keyboard protocol says (ProtocolProbe). The replies ESC [ ? flags u,
// ESC [ ? attributes c and ESC [ row ; column R are kept out of the keys and
// the reads until the last of them has come, or for a second after asking
// from a terminal that sends none; what was typed around them is kept, in
// order. The first ESC [ n ; m R before the position report has come is
// taken for it, so a modified F3 (ESC [ 1 ; m R) typed in that instant is
// lost; after it, each is F3 again.
//
// What a wait understands, and where it is read: the handler in
// posix/key_decoder.cc (KeyDecoder::), then the table in posix/key_tables.cc
// that names the key. The modifier m in the forms below is 1 + Shift 1 +
// Alt 2 + Ctrl 4 + Meta 8 (xterm) or + Super 8 + Hyper 16 + Meta 32 +
// Caps Lock 64 + Num Lock 128 (kitty) (modifiersFromParameter); it may carry
// kitty's event type as m:e (1 press, 2 repeat, 3 release, which is skipped).
//
//   byte 00-7F            that character (Ctrl+C is 3,        ground
//                         Esc alone is 27)
//   UTF-8 sequence        that character; an overlong one, a  ground, inUtf8
//                         surrogate or one past U+10FFFF is
//                         U+FFFD; one cut short by another
//                         byte is dropped and that byte read
//                         afresh; one cut short by a pause
//                         is its lead byte as Latin-1
//   byte 80-C1, F5-FF     that byte as a Latin-1 character    ground
//   ESC, then nothing     Esc, once the Esc delay (25 ms)     timeOut
//                         has passed
//   ESC key               that key with Alt                   afterEscape
//   ESC ESC sequence      that key with Alt                   afterEscape
//   ESC [ A B C D         Up, Down, Right, Left               letterKey, finals
//   ESC [ H F E G         Home, End, keypad 5, keypad 5
//   ESC [ Z               Shift+Tab
//   ESC [ P Q R S         F1-F4
//                         each also ESC [ 1 ; m A; and for A-D, H, F the
//                         older ESC [ m A (m 2-16)
//   ESC O A-D H F E G P-S  as ESC [ with that letter,         inSs3, finals
//                         also ESC O m A, ESC O 1 ; m A
//   ESC O T-Z [           F5-F12 (PuTTY's VT100+; X is F9,    inSs3, vt100PlusFinals
//                         not the keypad's =)
//   ESC O j-y M           keypad * + , - . / 0-9, Enter       inSs3, keypadFinals
//                         (characters)
//   ESC [ n ~             1 7 Home, 2 Insert, 3 Delete, 4 8   numberedKey,
//                         End, 5 Page Up, 6 Page Down, 11-15  vt220Numbers
//                         F1-F5 (13 is kitty's F3), 17-21
//                         F6-F10, 23 24 F11 F12, 25 26 28 29
//                         31-34 Shift+F3-F10; ESC [ n ; m ~
//   ESC [ n $ ^ @         the same keys with Shift, Ctrl,     inCsi, numberedKey
//                         Ctrl+Shift (rxvt); $ after more
//                         than one number is an intermediate
//   ESC [ a-d             Shift+Up, Down, Right, Left (rxvt)  letterKey, rxvtCsiFinals
//   ESC O a-d             Ctrl+Up, Down, Right, Left (rxvt)   inSs3, rxvtSs3Finals
//   ESC [ [ A-E           F1-F5 (Linux console)               inLinuxFunction,
//                                                             linuxConsoleFinals
//   ESC [ L N T-X         Insert, F2, F8-F12 (SCO; its other  letterKey, scoFinals
//                         letters are read as the keys above,
//                         O as focus), with no number
//   ESC [ Y e-j           Shift+F1, Shift+F7-F12 (SCO)
//   ESC [ M, then nothing F1 (SCO), once the Esc delay has    timeOut, scoFinals
//                         passed
//   ESC [ c ; m u         the key with code c (fixterms,      keyReport
//                         xterm's formatOtherKeys 1)
//   ESC [ c:s:b ; m:e ; t u  the same, kitty's full form: s
//                         the shifted code, b the base
//                         layout's, t the text (s alone is used)
//   ESC [ 27 ; m ; c ~    the same (xterm's modifyOtherKeys)
//                         A character c is that character: Ctrl gives the
//                         control character (Ctrl+C 3, Ctrl+Space 0;
//                         controlCharacter), Shift takes s, Alt is held with
//                         it; Shift+Tab is Shift+Tab, with Ctrl or Alt too.
//   ESC [ 57344- u        kitty's own numbers: 57344-57347    keyReport,
//                         Esc Enter Tab Backspace,            kittyNumbers
//                         57348-57357 Insert Delete Left
//                         Right Up Down Page Up Page Down
//                         Home End, 57364-57398 F1-F35 (F13
//                         is Shift+F1, F25 Ctrl+F1),
//                         57399-57416 keypad characters,
//                         57417-57427 keypad keys
//   ESC [ v;s;u;d;c;r _   a console key record (Windows           consoleRecord, then
//                         Terminal's win32-input-mode): virtual   windows::KeyDecoder,
//                         key v, character u (UTF-16), d 1 down   virtualKeys
//                         0 up, control keys c; read as the
//                         console's records are, below (an
//                         empty field is 0; s, r unused)
//
// Consumed and skipped, ending no wait:
//
//   ESC [ M and three bytes           X10 mouse                 finishCsi
//   ESC [ I, ESC [ O                  focus                     letterKey
//   CSI with a private marker < = > ? or an intermediate        finishCsi
//                                     (SGR mouse, device
//                                     attributes, kitty's
//                                     flags, mode reports)
//   ESC [ 200 ~ ... ESC [ 201 ~       a bracketed paste, whole  finishCsi, inPaste
//   ESC ] ... BEL or ESC \            OSC: a reply such as a    inString,
//                                     colour report             inStringEscape
//   ESC P, X, ^, _ ... ESC \          DCS, SOS, PM, APC
//   ESC [ c ; m u with c 57358-57363, 57428-57454 (lock,        keyReport
//                                     modifier and media keys
//                                     alone), releases, and
//                                     every other complete CSI
//
// A sequence left unfinished when the Esc delay passes is dropped, except
// ESC [, ESC O, ESC ], ESC P, ESC X, ESC ^, ESC _ alone, which are Alt with
// that key (timeOut). A string or paste that pauses for 500 ms is dropped;
// one cut by a byte that cannot be part of it (a control key, ESC and
// anything but \) is dropped and that byte read afresh, so no key is
// swallowed (abandon, inString).
//
// On the Windows console nothing is written as escapes: the screen buffer is
// filled with blanks in the starting colours (TerminalDevice::clearScreen),
// and each wait switches the input out of ENABLE_LINE_INPUT,
// ENABLE_ECHO_INPUT, ENABLE_PROCESSED_INPUT and ENABLE_VIRTUAL_TERMINAL_INPUT
// (windows/raw_input.cc). What a wait makes of the input records, and where:
// windows/key_decoder.cc (KeyDecoder::), then windows/key_tables.cc, with the
// modifiers from the control-key state (modifiersHeld):
//
//   key-down with a character    that character; a surrogate   typed, codePoint
//                                pair is one
//   VK_ESCAPE                    Esc, 27, with or without a    typed
//                                character
//   Alt (no Ctrl) with one       that character with Alt       typed
//   Alt and Ctrl (AltGr) with    that character                typed
//   one
//   VK_TAB with Shift            Shift+Tab, with Ctrl or Alt   feed
//                                too, with or without a
//                                character
//   VK_UP DOWN RIGHT LEFT HOME END PRIOR NEXT INSERT DELETE    feed, virtualKeys
//   CLEAR                        Up ... Page Up, Page Down,
//                                Insert, Delete, keypad 5
//   VK_F1-VK_F12, VK_F13-VK_F24  F1-F12, Shift+F1-F12          feed, virtualKeys
//   release of VK_MENU with a    the character typed as Alt    feed, typed
//   character                    and its number on the keypad
//
// Skipped: key-ups, mouse, window-size, menu and focus records, keypad digits
// held with Alt (a character's number being typed; isAltNumberEntry), and
// every other key without a character (Shift, Ctrl, Alt, the Windows and lock
// keys alone).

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
