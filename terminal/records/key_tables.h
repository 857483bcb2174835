#pragma once

#include "terminal/keys/keys.h"

#include <cstdint>
#include <optional>

// The console's own numbers that the key decoder reads: its virtual-key codes
// and the bits of its control-key state, copied here so that decoding needs
// no Windows header and can be tested on any platform.
namespace terminal::records {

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
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t numpad0 = 0x60;
inline constexpr std::uint16_t numpad9 = 0x69;
// F1 to F24 are one run, from 0x70: function(n) is Fn.
constexpr std::uint16_t function(int number) { return static_cast<std::uint16_t>(0x70 + number - 1); }
} // namespace virtualKey

// The special key a virtual key stands for (F13-F24 are Shift+F1-F12, as on
// other terminals); nothing for a key that types characters or none.
std::optional<Key> keyForVirtualKey(std::uint16_t key);

// The modifiers in a control-key state; the locks change nothing.
Modifiers modifiersHeld(std::uint32_t controlKeys);

} // namespace terminal::records
