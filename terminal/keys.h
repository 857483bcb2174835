#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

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
  erase,
  begin,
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

  friend Modifiers operator|(Modifiers a, Modifiers b) {
    return {.shift = a.shift || b.shift, .alt = a.alt || b.alt, .ctrl = a.ctrl || b.ctrl};
  }
};

// One key press as the wait reports it. A character carries its Unicode code
// point; a special key carries the second code that the next wait returns.
struct Key {
  enum class Kind : std::uint8_t { character, special };
  Kind kind;
  int code;

  static Key character(int codePoint) { return {Kind::character, codePoint}; }
  static Key special(int secondCode) { return {Kind::special, secondCode}; }
  bool operator==(const Key &) const = default;
};

// F1 to F12 by their place: 0 is F1.
SpecialKey functionKey(int index);

// The second code a special key leaves for the next wait, picked by the
// modifier held: Alt first, then Ctrl, then Shift. The same on every
// platform, so that the same key gives the same codes everywhere.
int secondCode(SpecialKey key, Modifiers modifiers);

// Alt held with a character: its code when it fits in one byte, else 0.
int secondCodeForAlt(int codePoint);

// A special key's second code, kept from the wait that read the key for the
// next one.
class PendingCode {
public:
  // The kept code, if any, which is then no longer kept.
  std::optional<int> take();

  // What a wait returns for key: a character's code, or 0 for a special key,
  // whose second code is kept.
  int answer(Key key);

private:
  std::optional<int> code_;
};

} // namespace terminal
