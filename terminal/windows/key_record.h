#pragma once

#include "terminal/keys.h"

#include <cstdint>
#include <optional>

namespace terminal {

// What a wait looks at in one Windows console input record, copied out of it
// so that reading it needs no Windows header and its cases can be tested on
// any platform. The numbers are the console's own: its virtual-key codes and
// the bits of its control-key state.
struct ConsoleRecord {
  enum class Kind : std::uint8_t { key, mouse, windowSize, menu, focus };
  Kind kind = Kind::key;
  bool keyDown = true;
  std::uint16_t virtualKey = 0;
  char16_t character = 0; // one UTF-16 unit; 0 when the key types none
  std::uint32_t controlKeys = 0;
};

namespace controlKey {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t numLock = 0x0020;
inline constexpr std::uint32_t capsLock = 0x0080;
} // namespace controlKey

namespace virtualKey {
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t clear = 0x0C; // keypad 5 without Num Lock
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t menu = 0x12; // Alt
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t pageUp = 0x21;
inline constexpr std::uint16_t pageDown = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t erase = 0x2E;
inline constexpr std::uint16_t numpad0 = 0x60;
inline constexpr std::uint16_t numpad9 = 0x69;
inline constexpr std::uint16_t f1 = 0x70;
inline constexpr std::uint16_t f12 = 0x7B;
inline constexpr std::uint16_t f24 = 0x87;
} // namespace virtualKey

// Turns console input records into key presses, one record at a time, as the
// POSIX key decoder turns bytes into them. It does no I/O: the caller feeds
// each record as it is read. A record yields at most one key; the others
// (releases, mouse, window, focus and menu records, Shift, Ctrl or Alt alone,
// the first half of a surrogate pair) yield nothing.
class RecordDecoder {
public:
  std::optional<Key> feed(const ConsoleRecord &record);

private:
  std::optional<Key> typed(const ConsoleRecord &record);
  std::optional<int> codePoint(char16_t unit);

  char16_t highSurrogate_ = 0; // waiting for the pair's second half
};

} // namespace terminal
