#pragma once

#include "terminal/keys/keys.h"

#include <optional>

namespace terminal {

// A wait returns a character's code. A special key, or a character typed
// with Alt, returns 0 and leaves a second code for the next wait, after the
// PC keyboard's extended codes: the same on every platform, so that the same
// key gives the same codes everywhere.

// The second code of a key that leaves one: for a special key picked by the
// modifier held, Alt first, then Ctrl, then Shift; for a character typed with
// Alt its code when it fits in one byte, else 0.
int secondCode(const Key &key);

// What a wait returns, and the second code it keeps for the next one.
class PendingCode {
public:
  // The kept code, if any, which is then no longer kept.
  std::optional<int> take();

  // What a wait returns for key: a character's code, or 0 when the key
  // leaves a second code, which is kept.
  int codeFor(const Key &key);

private:
  std::optional<int> code_;
};

} // namespace terminal
