/*
 * Translates the numbers and final bytes of a terminal's key sequences into keys, modifiers and
 * characters. The functions keep no state, and what they do not know comes back empty or, for a
 * control character, unchanged. Modifiers come from two places, the sequence's own parameter and
 * the key number itself, so a caller has to join both. Kitty's numbers are split between keys and
 * characters in ranges that do not overlap.
 */
#include "terminal/posix/sequence_keys.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace terminal {

// The parameter is one more than a sum of bits, so 0 (absent) and 1 both mean no modifier, and 6
// gives bits 5, Shift with Ctrl. Bits 8 and 32 count as Alt too; others are dropped, so 65 holds
// nothing.
Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .alt = (bits & (2 | 8 | 32)) != 0, .ctrl = (bits & 4) != 0};
}

std::optional<SpecialKey> keyForFinal(unsigned char final) {
  switch (final) {
  case 'A': return SpecialKey::up;
  case 'B': return SpecialKey::down;
  case 'C': return SpecialKey::right;
  case 'D': return SpecialKey::left;
  case 'H': return SpecialKey::home;
  case 'F': return SpecialKey::end;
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

namespace {

constexpr Modifiers none{};
constexpr Modifiers shifted{.shift = true};
constexpr Modifiers withCtrl{.ctrl = true};

// kitty's numbers for the keys between Insert and End, in its order.
constexpr std::array<SpecialKey, 10> kittyNavigation{
    SpecialKey::insert, SpecialKey::erase,  SpecialKey::left,     SpecialKey::right, SpecialKey::up,
    SpecialKey::down,   SpecialKey::pageUp, SpecialKey::pageDown, SpecialKey::home,  SpecialKey::end};
constexpr int kittyEscape = 57344;
constexpr int kittyInsert = 57348;
constexpr int kittyF1 = 57364;
constexpr int kittyKeypad0 = 57399;
constexpr int kittyKeypadLeft = 57417;
constexpr int kittyKeypadBegin = 57427;
constexpr int kittyFirst = 0xE000; // kitty's numbers lie in Unicode's private use area
constexpr int kittyLast = 0xF8FF;

} // namespace

std::optional<NumberedKey> keyForNumber(int number) {
  switch (number) {
  case 1:
  case 7: return NumberedKey{SpecialKey::home, none};
  case 2: return NumberedKey{SpecialKey::insert, none};
  case 3: return NumberedKey{SpecialKey::erase, none};
  case 4:
  case 8: return NumberedKey{SpecialKey::end, none};
  case 5: return NumberedKey{SpecialKey::pageUp, none};
  case 6: return NumberedKey{SpecialKey::pageDown, none};
  case 11:
  case 12:
  case 13:
  case 14:
  // The numbering has gaps at 16 and 22, so each run subtracts its own offset to get an index from
  // 0 for F1: 15 gives 4 (F5), 17 gives 5 (F6).
  case 15: return NumberedKey{functionKey(number - 11), none};
  case 17:
  case 18:
  case 19:
  case 20:
  case 21: return NumberedKey{functionKey(number - 12), none};
  case 23:
  case 24: return NumberedKey{functionKey(number - 13), none};
  case 25:
  // From here on the numbers stand for shifted function keys, again with gaps: 25 is Shift+F3, 34
  // is Shift+F10.
  case 26: return NumberedKey{functionKey(number - 23), shifted};
  case 28:
  case 29: return NumberedKey{functionKey(number - 24), shifted};
  case 31:
  case 32:
  case 33:
  case 34: return NumberedKey{functionKey(number - 25), shifted};
  default: return std::nullopt;
  }
}

// True for the whole range, also for numbers that name no key or character in the lookups below.
bool isKittyNumber(int number) { return number >= kittyFirst && number <= kittyLast; }

std::optional<NumberedKey> keyForKittyNumber(int number) {
  if (number >= kittyInsert && number < kittyInsert + static_cast<int>(kittyNavigation.size())) {
    return NumberedKey{kittyNavigation.at(static_cast<std::size_t>(number - kittyInsert)), none};
  }
  if (number >= kittyKeypadLeft && number < kittyKeypadBegin) {
    // The keypad has them in another order: Left to End, then Insert, Delete.
    const int offset = number - kittyKeypadLeft;
    // The first eight skip the table's Insert and Delete, the last two wrap round to them: 57417
    // gives index 2 (Left), 57425 gives index 0 (Insert).
    const int index = offset < 8 ? offset + 2 : offset - 8;
    return NumberedKey{kittyNavigation.at(static_cast<std::size_t>(index)), none};
  }
  if (number == kittyKeypadBegin) {
    return NumberedKey{SpecialKey::begin, none};
  }
  const int function = number - kittyF1; // F1 to F35
  if (function >= 0 && function < 12) {
    return NumberedKey{functionKey(function), none};
  }
  // SpecialKey stops at F12, so F13 to F24 become Shift+F1 to Shift+F12, and F25 to F35 become
  // Ctrl+F1 to Ctrl+F11.
  if (function >= 12 && function < 24) {
    return NumberedKey{functionKey(function - 12), shifted};
  }
  if (function >= 24 && function < 35) {
    return NumberedKey{functionKey(function - 24), withCtrl};
  }
  return std::nullopt;
}

std::optional<int> characterForKittyNumber(int number) {
  constexpr std::string_view classic = "\x1b\r\t\x7f";
  // The position in the string is the offset from the first number, so the order must stay: 57414
  // is offset 15, the keypad's Enter.
  constexpr std::string_view keypad = "0123456789./*-+\r=,";
  if (number >= kittyEscape && number < kittyEscape + static_cast<int>(classic.size())) {
    return classic[static_cast<std::size_t>(number - kittyEscape)];
  }
  if (number >= kittyKeypad0 && number < kittyKeypad0 + static_cast<int>(keypad.size())) {
    return keypad[static_cast<std::size_t>(number - kittyKeypad0)];
  }
  return std::nullopt;
}

// Letters of either case give the same code: 'c' and 'C' both give 3. A character with no control
// form, such as '1', is returned as it is.
int controlCharacter(int character) {
  if (character >= '`' && character <= 'z') {
    return character - '`';
  }
  if (character >= '@' && character <= '_') {
    return character - '@';
  }
  switch (character) {
  case ' ':
  case '2': return 0;
  case '3': return 0x1B;
  case '4': return 0x1C;
  case '5': return 0x1D;
  case '6':
  case '~': return 0x1E;
  case '7':
  case '/': return 0x1F;
  case '8':
  case '?': return 0x7F;
  default: return character;
  }
}

} // namespace terminal
