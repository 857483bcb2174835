#pragma once

#include "terminal/keys.h"

#include <optional>

namespace terminal {

// The modifier parameter of a key sequence: 1 plus a bit sum of Shift 1,
// Alt 2, Ctrl 4, then Meta 8 in xterm's forms, and Super 8, Hyper 16, Meta 32,
// Caps Lock 64, Num Lock 128 in kitty's. Meta and Super count as Alt; Hyper
// and the locks change nothing.
Modifiers modifiersFromParameter(int parameter);

// A key named by the final letter of a CSI or SS3 sequence (ESC [ A, ESC O P).
std::optional<SpecialKey> keyForFinal(unsigned char final);

// A key that a number names, with the modifier the number itself implies.
struct NumberedKey {
  SpecialKey key;
  Modifiers implied;
};

// A key named by the number of a VT220 sequence (ESC [ 3 ~). The numbers
// 25 to 34 are the function keys that Shift+F3 to Shift+F10 send.
std::optional<NumberedKey> keyForNumber(int number);

// What one of kitty's own key numbers (57344 and up) stands for: a special
// key (F13-F24 are Shift+F1-F12, F25-F35 Ctrl+F1-F11, as in xterm), or the
// character its classic form types (keypad digits, Esc, Enter, Tab,
// Backspace). Neither for the modifier and lock keys alone, media keys and
// the rest of the numbers kitty keeps for itself.
std::optional<NumberedKey> keyForKittyNumber(int number);
std::optional<int> characterForKittyNumber(int number);
bool isKittyNumber(int number);

// The character a classic terminal sends for Ctrl held with this one:
// Ctrl+C is 3, Ctrl+[ 27, Ctrl+Space 0, Ctrl+? 127; others are unchanged.
int controlCharacter(int character);

} // namespace terminal
