#pragma once

#include "terminal/bytes/csi_parameters.h"
#include "terminal/bytes/key_tables.h"
#include "terminal/keys/keys.h"

namespace terminal::bytes {

// kitty's event types, in the second sub-field of the modifier.
inline constexpr int pressEvent = 1; // 2 is a repeat, which is a press too
inline constexpr int releaseEvent = 3;

// The fields of a key sequence by what they hold, ESC [ number:shifted ;
// modifier:event ... final, where kitty's protocol and xterm put them.
class KeyFields {
public:
  explicit KeyFields(const CsiParameters &parameters) : p_(parameters) {}

  // The key's code or number, or an older form's lone modifier; `missing`
  // when none was written.
  [[nodiscard]] int number(int missing = 0) const { return p_.at(0, 0, missing); }
  [[nodiscard]] int shiftedCode() const { return p_.at(0, 1); }
  [[nodiscard]] Modifiers modifiers() const { return modifiersFromParameter(p_.at(1)); }
  [[nodiscard]] int event() const { return p_.at(1, 1, pressEvent); }
  // xterm's modifyOtherKeys, ESC [ 27 ; modifier ; code ~.
  [[nodiscard]] int otherKeyCode() const { return p_.at(2); }

private:
  const CsiParameters &p_;
};

} // namespace terminal::bytes
