#pragma once

#include <cstdint>

namespace terminal {

// The keys that type no character.
enum class SpecialKey : std::uint8_t {
  up,
  down,
  right,
  left,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  del,   // Delete
  begin, // keypad 5
  backTab,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  constexpr friend Modifiers operator|(Modifiers a, Modifiers b) {
    return {.shift = a.shift || b.shift, .alt = a.alt || b.alt, .ctrl = a.ctrl || b.ctrl};
  }
  bool operator==(const Modifiers &) const = default;
};

inline constexpr Modifiers shift{.shift = true};
inline constexpr Modifiers alt{.alt = true};
inline constexpr Modifiers ctrl{.ctrl = true};

// One key press as a decoder reads it: a character, typed with Alt held or
// not (Shift and Ctrl are part of the character itself: Ctrl+C types 3), or a
// special key with the modifiers held.
struct Key {
  enum class Kind : std::uint8_t { character, special };
  Kind kind = Kind::character;
  int codePoint = 0;                   // a character's
  SpecialKey special = SpecialKey::up; // a special key's
  Modifiers modifiers;

  static constexpr Key character(int codePoint, Modifiers held = {}) {
    return {.kind = Kind::character, .codePoint = codePoint, .modifiers = held};
  }
  static constexpr Key named(SpecialKey key, Modifiers held = {}) {
    return {.kind = Kind::special, .special = key, .modifiers = held};
  }
  // The same key with these modifiers held as well.
  [[nodiscard]] constexpr Key with(Modifiers more) const {
    Key key = *this;
    key.modifiers = modifiers | more;
    return key;
  }
  bool operator==(const Key &) const = default;
};

} // namespace terminal
