#pragma once

#include "terminal/keys/keys.h"

#include <algorithm>
#include <optional>
#include <span>

namespace terminal {

// One row of a table of key forms: what the terminal sends (a final byte, a
// number, a virtual key) and the key it stands for.
template <typename Sent> struct KeyRow {
  Sent sent;
  Key key;
};

// The key of the row that `sent` names, if any.
template <typename Sent> std::optional<Key> lookUp(std::span<const KeyRow<Sent>> rows, Sent sent) {
  // std::find_if, not std::ranges::find: older libc++ has no ranges algorithms.
  const auto row =
      std::find_if(rows.begin(), rows.end(), [sent](const KeyRow<Sent> &each) { return each.sent == sent; });
  return row == rows.end() ? std::nullopt : std::optional<Key>(row->key);
}

// A run of numbers that stand for a run of keys: `first` for the key `from`,
// each number after it for the key after, in SpecialKey's order or the
// characters'. A run of one is a single number.
struct KeyRun {
  int first;
  int last;
  Key from;

  constexpr KeyRun(int only, Key key) : KeyRun(only, only, key) {}
  constexpr KeyRun(int firstNumber, int lastNumber, Key firstKey)
      : first(firstNumber), last(lastNumber), from(firstKey) {}

  [[nodiscard]] constexpr bool holds(int number) const { return number >= first && number <= last; }
  // The key of a number the run holds.
  [[nodiscard]] constexpr Key keyFor(int number) const {
    const int steps = number - first;
    if (from.kind == Key::Kind::character) {
      return Key::character(from.codePoint + steps, from.modifiers);
    }
    return Key::named(static_cast<SpecialKey>(static_cast<int>(from.special) + steps), from.modifiers);
  }
  // Whether every number of the run has a key: a run of special keys ends by F12.
  [[nodiscard]] constexpr bool fits() const {
    return first <= last &&
           (from.kind == Key::Kind::character ||
            static_cast<int>(from.special) + (last - first) <= static_cast<int>(SpecialKey::f12));
  }
};

} // namespace terminal
