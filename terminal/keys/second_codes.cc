/*
 * Turns a decoded key press into the one or two numbers that successive waits return. codeFor()
 * gives a plain character's code at once; for a special key or an Alt character it returns 0 and
 * stores what secondCode() works out, which take() then hands over. A caller has to try take()
 * before passing in another key, since there is one slot and a new code overwrites the old.
 */
#include "terminal/keys/second_codes.h"

#include <utility>

namespace terminal {

namespace {

struct Codes {
  int plain, shift, ctrl, alt;
};

// A switch, not a table in the enum's order: the compiler tells of a key
// left out.
constexpr Codes codesOf(SpecialKey key) {
  switch (key) {
  case SpecialKey::up: return {72, 72, 141, 152};
  case SpecialKey::down: return {80, 80, 145, 160};
  case SpecialKey::right: return {77, 77, 116, 157};
  case SpecialKey::left: return {75, 75, 115, 155};
  case SpecialKey::home: return {71, 71, 119, 151};
  case SpecialKey::end: return {79, 79, 117, 159};
  case SpecialKey::pageUp: return {73, 73, 132, 153};
  case SpecialKey::pageDown: return {81, 81, 118, 161};
  case SpecialKey::insert: return {82, 82, 146, 162};
  case SpecialKey::del: return {83, 83, 147, 163};
  case SpecialKey::begin: return {76, 76, 143, 76}; // keypad 5
  case SpecialKey::backTab: return {15, 15, 148, 165};
  case SpecialKey::f1: return {59, 84, 94, 104};
  case SpecialKey::f2: return {60, 85, 95, 105};
  case SpecialKey::f3: return {61, 86, 96, 106};
  case SpecialKey::f4: return {62, 87, 97, 107};
  case SpecialKey::f5: return {63, 88, 98, 108};
  case SpecialKey::f6: return {64, 89, 99, 109};
  case SpecialKey::f7: return {65, 90, 100, 110};
  case SpecialKey::f8: return {66, 91, 101, 111};
  case SpecialKey::f9: return {67, 92, 102, 112};
  case SpecialKey::f10: return {68, 93, 103, 113};
  case SpecialKey::f11: return {133, 135, 137, 139};
  case SpecialKey::f12: return {134, 136, 138, 140};
  }
  // Reached only by a value outside the enumerators, such as one cast from a number; each named
  // key returns above.
  return {0, 0, 0, 0};
}

bool leavesSecondCode(const Key &key) { return key.kind == Key::Kind::special || key.modifiers.alt; }

} // namespace

int secondCode(const Key &key) {
  if (key.kind == Key::Kind::character) {
    // Alt+é (U+00E9) gives 233, while Alt+€ (U+20AC) is over 0xFF and gives 0.
    return key.codePoint <= 0xFF ? key.codePoint : 0;
  }
  const Codes codes = codesOf(key.special);
  // The order of these tests settles combinations: Ctrl+Alt+F5 gives 108, Ctrl+Shift+F5 gives 98.
  if (key.modifiers.alt) {
    return codes.alt;
  }
  if (key.modifiers.ctrl) {
    return codes.ctrl;
  }
  return key.modifiers.shift ? codes.shift : codes.plain;
}

std::optional<int> PendingCode::take() { return std::exchange(code_, std::nullopt); }

int PendingCode::codeFor(const Key &key) {
  if (leavesSecondCode(key)) {
    code_ = secondCode(key);
    return 0;
  }
  return key.codePoint;
}

} // namespace terminal
