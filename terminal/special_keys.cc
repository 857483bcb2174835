/*
 * Turns the parts of a terminal's key sequence into a key with its modifiers, and those into a
 * second code. keyForFinal or keyForNumber names the key, modifiersFromParameter reads what was
 * held, and secondCode looks both up in codeTable. The functions share no changing state. The
 * shifted mark of a NumberedKey affects the code only once it is carried into the Modifiers given
 * to secondCode.
 */
#include "terminal/special_keys.h"

#include <array>
#include <cstddef>

namespace terminal {

namespace {

// One row of codeTable; secondCode picks a single column, so held modifiers are not combined.
struct Codes {
  int plain, shift, ctrl, alt;
};

// Indexed by SpecialKey. The values follow the PC keyboard's extended codes.
constexpr std::array<Codes, 24> codeTable{{
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {77, 77, 116, 157},   // right
    {75, 75, 115, 155},   // left
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
    {76, 76, 143, 76},    // keypad 5
    {15, 15, 148, 165},   // Shift+Tab
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
}};

} // namespace

Modifiers modifiersFromParameter(int parameter) {
  // A parameter of 1, 0 or below means no modifier. For 6 the bits are 5, which is Shift with
  // Ctrl.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  // Bits above 8 are ignored, so 17 reads as no modifier; 9 leaves only the Meta bit and gives
  // Alt.
  return {.shift = (bits & 1) != 0, .alt = (bits & (2 | 8)) != 0, .ctrl = (bits & 4) != 0};
}

std::optional<SpecialKey> keyForFinal(unsigned char final) {
  switch (final) {
  case 'A': return SpecialKey::up;
  case 'B': return SpecialKey::down;
  case 'C': return SpecialKey::right;
  case 'D': return SpecialKey::left;
  case 'H': return SpecialKey::home;
  case 'F': return SpecialKey::end;
  // Two letters name the same key, the keypad's 5.
  case 'E':
  case 'G': return SpecialKey::begin;
  case 'Z': return SpecialKey::backTab;
  case 'P': return SpecialKey::f1;
  case 'Q': return SpecialKey::f2;
  case 'R': return SpecialKey::f3;
  case 'S': return SpecialKey::f4;
  default: return std::nullopt;
  }
}

// Home and End each have two numbers. The numbering has gaps (16, 22, 27 and 30), which give an
// empty result like any unlisted number. 25 gives F3 with shifted set, so its code is 86 once
// Shift is passed on, against 61 for F3 alone.
std::optional<NumberedKey> keyForNumber(int number) {
  switch (number) {
  case 1:
  case 7: return NumberedKey{SpecialKey::home, false};
  case 2: return NumberedKey{SpecialKey::insert, false};
  case 3: return NumberedKey{SpecialKey::erase, false};
  case 4:
  case 8: return NumberedKey{SpecialKey::end, false};
  case 5: return NumberedKey{SpecialKey::pageUp, false};
  case 6: return NumberedKey{SpecialKey::pageDown, false};
  case 11: return NumberedKey{SpecialKey::f1, false};
  case 12: return NumberedKey{SpecialKey::f2, false};
  case 13: return NumberedKey{SpecialKey::f3, false};
  case 14: return NumberedKey{SpecialKey::f4, false};
  case 15: return NumberedKey{SpecialKey::f5, false};
  case 17: return NumberedKey{SpecialKey::f6, false};
  case 18: return NumberedKey{SpecialKey::f7, false};
  case 19: return NumberedKey{SpecialKey::f8, false};
  case 20: return NumberedKey{SpecialKey::f9, false};
  case 21: return NumberedKey{SpecialKey::f10, false};
  case 23: return NumberedKey{SpecialKey::f11, false};
  case 24: return NumberedKey{SpecialKey::f12, false};
  case 25: return NumberedKey{SpecialKey::f3, true};
  case 26: return NumberedKey{SpecialKey::f4, true};
  case 28: return NumberedKey{SpecialKey::f5, true};
  case 29: return NumberedKey{SpecialKey::f6, true};
  case 31: return NumberedKey{SpecialKey::f7, true};
  case 32: return NumberedKey{SpecialKey::f8, true};
  case 33: return NumberedKey{SpecialKey::f9, true};
  case 34: return NumberedKey{SpecialKey::f10, true};
  default: return std::nullopt;
  }
}

int secondCode(SpecialKey key, Modifiers modifiers) {
  // The rows have to stay in the enum's order, or keys get each other's codes without any error. A
  // key past the last row makes at() throw std::out_of_range.
  const Codes &codes = codeTable.at(static_cast<std::size_t>(key));
  // Alt wins over the others: Ctrl+Alt+Up gives 152, not 141.
  if (modifiers.alt) {
    return codes.alt;
  }
  if (modifiers.ctrl) {
    return codes.ctrl;
  }
  return modifiers.shift ? codes.shift : codes.plain;
}

// For example, 0xE9 gives 233, while 0x20AC does not fit and gives 0.
int secondCodeForAlt(int codePoint) { return codePoint <= 0xFF ? codePoint : 0; }

} // namespace terminal
