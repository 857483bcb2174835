/*
 * Hands out a code left pending before it reads another key from the device.
 */
#include "terminal/controlling_terminal.h"

#include <optional>

namespace terminal {

int ControllingTerminal::waitForKey() {
  if (const std::optional<int> code = pendingCode_.take()) {
    return *code;
  }
  auto raw = device_.holdRawInput();
  if (!raw.active()) {
    return -1;
  }
  const std::optional<Key> key = device_.readKey();
  // Restore stands first so that it runs even without a key.
  if (!raw.restore() || !key) {
    return -1;
  }
  return pendingCode_.codeFor(*key);
}

} // namespace terminal
