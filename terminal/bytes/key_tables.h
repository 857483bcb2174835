#pragma once

#include "terminal/bytes/csi_parameters.h"
#include "terminal/keys/keys.h"

#include <cstdint>
#include <optional>

// Where each key form a terminal sends is registered: one table of the forms
// keyed by a final byte, one of the numbered forms, one of kitty's numbers.
// Where two forms share bytes, the first row that accepts them wins.
namespace terminal::bytes {

// What starts a sequence keyed by its final byte.
enum class Introducer : std::uint8_t {
  csi,          // ESC [
  ss3,          // ESC O
  csiOrSs3,     // a row for both
  linuxConsole, // ESC [ [
};

// The key of the first row for this final byte after this introducer whose
// reading accepts the numbers before it, with the modifiers they hold where
// the reading counts them.
std::optional<Key> keyForFinal(Introducer introducer, unsigned char final, const CsiParameters &numbers);

// The key of ESC [ number final: VT220's ~ (rxvt's $ ^ @ are the same keys
// with Shift, Ctrl, Ctrl+Shift held), Sun's z and AIX's q.
std::optional<Key> keyForNumber(unsigned char final, int number);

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
// and the locks change nothing. A parameter past 9999 counts as 9999.
Modifiers modifiersFromParameter(int parameter);

// The character a classic terminal sends for Ctrl held with this one:
// Ctrl+C is 3, Ctrl+[ 27, Ctrl+Space 0, Ctrl+? 127; others are unchanged.
int controlCharacter(int character);

} // namespace terminal::bytes
