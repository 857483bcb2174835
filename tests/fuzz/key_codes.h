#pragma once

#include "fuzz/require.h"
#include "terminal/keys/keys.h"
#include "terminal/keys/second_codes.h"

#include <optional>

// The codes the waits return for a key: a code point, then at most one byte.
inline void requireSoundCodes(const terminal::Key &key) {
  terminal::PendingCode pending;
  const int first = pending.codeFor(key);
  const std::optional<int> second = pending.take();
  require(first >= 0 && first <= 0x10FFFF);
  require(!second || (first == 0 && *second >= 0 && *second <= 0xFF));
}
