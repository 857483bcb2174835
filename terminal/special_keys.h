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
};

// The modifier parameter of a CSI or SS3 key sequence: 1 plus a bit sum of
// Shift 1, Alt 2, Ctrl 4 and Meta 8 (Meta counts as Alt).
Modifiers modifiersFromParameter(int parameter);

// A key named by the final letter of a CSI or SS3 sequence (ESC [ A, ESC O P).
std::optional<SpecialKey> keyForFinal(unsigned char final);

// A key named by the number of a VT220 sequence (ESC [ 3 ~). The numbers
// 25 to 34 are the function keys that Shift+F3 to Shift+F10 send.
struct NumberedKey {
  SpecialKey key;
  bool shifted;
};
std::optional<NumberedKey> keyForNumber(int number);

// The second code a special key leaves for the next wait, picked by the
// modifier held: Alt first, then Ctrl, then Shift.
int secondCode(SpecialKey key, Modifiers modifiers);

// Alt held with a character: its code when it fits in one byte, else 0.
int secondCodeForAlt(int codePoint);

} // namespace terminal
