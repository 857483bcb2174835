#pragma once

#include "terminal/keys.h"

#include <ostream>

// Shows a key in a failed expectation as the tables write it.
namespace terminal {
inline void PrintTo(const Key &key, std::ostream *out) {
  *out << (key.kind == Key::Kind::character ? "ch(" : "special(") << key.code << ")";
}
} // namespace terminal
