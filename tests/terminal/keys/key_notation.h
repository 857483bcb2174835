/*
 * Builds key presses for test tables, and prints them back with named keys and modifiers spelled
 * as in the tables. Key's printer writes the code point or the name, lets the modifiers' printer
 * add what is held, then closes the bracket. The printers stand in namespace terminal so that
 * GoogleTest finds them through their arguments.
 */
#pragma once

#include "terminal/keys/keys.h"

#include <cstddef>
#include <ostream>
#include <utility>

// How the tables of keys write a key press: ch('a'), ch('x', alt),
// key(up, ctrl | alt); and how a failed expectation shows one.
namespace key_notation {
using enum terminal::SpecialKey;
using terminal::alt;
using terminal::ctrl;
using terminal::shift;

constexpr terminal::Key ch(int codePoint, terminal::Modifiers held = {}) {
  return terminal::Key::character(codePoint, held);
}
constexpr terminal::Key key(terminal::SpecialKey named, terminal::Modifiers held = {}) {
  return terminal::Key::named(named, held);
}
// F1 to F12 by number: functionKey(5) is f5.
constexpr terminal::SpecialKey functionKey(int number) {
  // For 5 this is f1 + 5 - 1, four places after f1. The number is not checked, so callers keep to
  // 1 to 12.
  return static_cast<terminal::SpecialKey>(static_cast<int>(f1) + number - 1);
}
// functionKey counts on the F keys' order, so a SpecialKey whose f12 is not eleven places after f1
// stops the build here.
static_assert(functionKey(12) == f12 && static_cast<int>(f12) - static_cast<int>(f1) == 11,
              "F1 to F12 follow each other in SpecialKey");
} // namespace key_notation

namespace terminal {
inline const char *nameOf(SpecialKey key) {
  // With no default, a compiler that warns about unhandled enumerators can point out a key added
  // without a name.
  switch (key) {
  case SpecialKey::up: return "up";
  case SpecialKey::down: return "down";
  case SpecialKey::right: return "right";
  case SpecialKey::left: return "left";
  case SpecialKey::home: return "home";
  case SpecialKey::end: return "end";
  case SpecialKey::pageUp: return "pageUp";
  case SpecialKey::pageDown: return "pageDown";
  case SpecialKey::insert: return "insert";
  case SpecialKey::del: return "del";
  case SpecialKey::begin: return "begin";
  case SpecialKey::backTab: return "backTab";
  case SpecialKey::f1: return "f1";
  case SpecialKey::f2: return "f2";
  case SpecialKey::f3: return "f3";
  case SpecialKey::f4: return "f4";
  case SpecialKey::f5: return "f5";
  case SpecialKey::f6: return "f6";
  case SpecialKey::f7: return "f7";
  case SpecialKey::f8: return "f8";
  case SpecialKey::f9: return "f9";
  case SpecialKey::f10: return "f10";
  case SpecialKey::f11: return "f11";
  case SpecialKey::f12: return "f12";
  }
  // Reached by a value that matches no enumerator above, so that a failure message can still be
  // printed.
  return "?";
}

inline void PrintTo(const Modifiers &held, std::ostream *out) {
  // The first modifier follows a code or name and takes a comma, later ones a bar: key(up, ctrl |
  // alt).
  const char *between = ", ";
  for (const auto &[on, name] : {std::pair{held.ctrl, "ctrl"}, {held.alt, "alt"}, {held.shift, "shift"}}) {
    if (on) {
      *out << between << name;
      between = " | ";
    }
  }
}

inline void PrintTo(const Key &pressed, std::ostream *out) {
  // A character shows as its number: ch('a') prints as ch(97).
  if (pressed.kind == Key::Kind::character) {
    *out << "ch(" << pressed.codePoint;
  } else {
    *out << "key(" << nameOf(pressed.special);
  }
  PrintTo(pressed.modifiers, out);
  *out << ")";
}
} // namespace terminal
