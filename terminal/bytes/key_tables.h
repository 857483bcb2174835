#pragma once

#include "terminal/keys/keys.h"

#include <optional>

// Where each key form a terminal sends is registered: a table for each
// family, searched by the final byte or the number the terminal sends.
namespace terminal::bytes {

// ESC [ letter and ESC O letter: cursor keys, Home, End, keypad 5, back-tab, F1-F4.
std::optional<Key> keyForFinal(unsigned char final);
// rxvt's cursor keys, by their lower-case finals: ESC [ a-d, ESC O a-d.
std::optional<Key> rxvtKeyForFinal(unsigned char introducer, unsigned char final);
// PuTTY's VT100+ F5-F12, ESC O T to ESC O [.
std::optional<Key> vt100PlusKeyForFinal(unsigned char final);
// SCO's keys, ESC [ letter with no number, where the letter is no other key's.
std::optional<Key> scoKeyForFinal(unsigned char final);
// The Linux console's ESC [ [ A-E: F1-F5.
std::optional<Key> linuxConsoleKeyForFinal(unsigned char final);
// The GNU Hurd console's ESC [ @ with no number: Insert.
std::optional<Key> hurdKeyForFinal(unsigned char final);
// The keypad in application mode, ESC O letter: the character it types.
std::optional<Key> keypadKeyForFinal(unsigned char final);

// The number of a VT220 sequence, ESC [ n ~. 25 to 34 are what Shift+F3 to
// Shift+F10 send.
std::optional<Key> keyForNumber(int number);
// Sun's ESC [ n z (also xterm's Sun function-key mode) and AIX's ESC [ n q.
std::optional<Key> sunKeyForNumber(int number);
std::optional<Key> aixKeyForNumber(int number);

// One of kitty's own key numbers (57344 and up): a special key (F13-F24 are
// Shift+F1-F12, F25-F35 Ctrl+F1-F11, as in xterm), or the character its
// classic form types (Esc, Enter, Tab, Backspace, the keypad's). Nothing for
// the modifier and lock keys alone, media keys and the rest of the numbers
// kitty keeps for itself.
std::optional<Key> keyForKittyNumber(int number);
bool isKittyNumber(int number);

// The modifier parameter of a key sequence: 1 plus a bit sum of Shift 1,
// Alt 2, Ctrl 4, then Meta 8 in xterm's forms, and Super 8, Hyper 16, Meta 32,
// Caps Lock 64, Num Lock 128 in kitty's. Meta and Super count as Alt; Hyper
// and the locks change nothing.
Modifiers modifiersFromParameter(int parameter);

// The character a classic terminal sends for Ctrl held with this one:
// Ctrl+C is 3, Ctrl+[ 27, Ctrl+Space 0, Ctrl+? 127; others are unchanged.
int controlCharacter(int character);

} // namespace terminal::bytes
