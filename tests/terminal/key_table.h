#pragma once

#include "terminal/keys.h"

#include <ostream>

// How the tables of keys write a key, and how a failed expectation shows one.
inline terminal::Key ch(int code) { return terminal::Key::character(code); }
inline terminal::Key special(int code) { return terminal::Key::special(code); }

namespace terminal {
inline void PrintTo(const Key &key, std::ostream *out) {
  *out << (key.kind == Key::Kind::character ? "ch(" : "special(") << key.code << ")";
}
} // namespace terminal
