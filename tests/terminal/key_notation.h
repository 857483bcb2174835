/*
 * Builds key presses for test tables and prints them back in nearly the same notation. The
 * builders pass a code point or a named key, with the modifiers held, to Key's own factories. The
 * printers stand in namespace terminal, beside the types they print, because GoogleTest looks them
 * up there.
 */
#pragma once

#include "terminal/keys.h"

#include <array>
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
} // namespace key_notation

namespace terminal {
inline const char *nameOf(SpecialKey key) {
  // Indexed by the enumerator's value, so the order must be that of SpecialKey; at() throws for a
  // value past the 24 names.
  static constexpr std::array<const char *, 24> names{
      "up",     "down",  "right", "left",    "home", "end", "pageUp", "pageDown",
      "insert", "erase", "begin", "backTab", "f1",   "f2",  "f3",     "f4",
      "f5",     "f6",    "f7",    "f8",      "f9",   "f10", "f11",    "f12"};
  return names.at(static_cast<std::size_t>(key));
}

inline void PrintTo(const Modifiers &held, std::ostream *out) {
  // Starts as a comma because a key's code or name precedes it: ctrl and alt give ", ctrl | alt",
  // no modifiers give nothing.
  const char *between = ", ";
  for (const auto &[on, name] : {std::pair{held.ctrl, "ctrl"}, {held.alt, "alt"}, {held.shift, "shift"}}) {
    if (on) {
      *out << between << name;
      between = " | ";
    }
  }
}

inline void PrintTo(const Key &pressed, std::ostream *out) {
  if (pressed.kind == Key::Kind::character) {
    *out << "ch(" << pressed.codePoint;
  } else {
    *out << "key(" << nameOf(pressed.special);
  }
  PrintTo(pressed.modifiers, out);
  *out << ")";
}
} // namespace terminal
