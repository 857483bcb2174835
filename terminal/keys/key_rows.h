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

} // namespace terminal
