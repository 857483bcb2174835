#pragma once

#include "terminal/records/key_tables.h"
#include "terminal/records/record_decoder.h"

#include <cstdint>

// How the tables of console records write one: press(vk::up), letter('a'),
// release(vk::menu, u'\u00fc').
namespace console_records {
using terminal::records::ConsoleRecord;
namespace vk = terminal::records::virtualKey;
namespace control = terminal::records::controlKey;

inline ConsoleRecord press(std::uint16_t key, char16_t character = 0, std::uint32_t controlKeys = 0) {
  return {.kind = ConsoleRecord::Kind::key,
          .keyDown = true,
          .virtualKey = key,
          .character = character,
          .controlKeys = controlKeys};
}
inline ConsoleRecord release(std::uint16_t key, char16_t character = 0, std::uint32_t controlKeys = 0) {
  ConsoleRecord record = press(key, character, controlKeys);
  record.keyDown = false;
  return record;
}
inline ConsoleRecord release(ConsoleRecord pressed) {
  pressed.keyDown = false;
  return pressed;
}
inline ConsoleRecord other(ConsoleRecord::Kind kind) { return {.kind = kind}; }

// A letter key as the console reports it: its virtual key is its capital.
inline ConsoleRecord letter(char typed, std::uint32_t controlKeys = 0) {
  const char capital = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
  return press(static_cast<std::uint16_t>(capital), static_cast<char16_t>(typed), controlKeys);
}

inline constexpr std::uint16_t vkC = 'C';
inline constexpr std::uint16_t vkQ = 'Q';
inline constexpr std::uint16_t vkControl = 0x11;
inline constexpr std::uint16_t vkCapsLock = 0x14;
inline constexpr std::uint16_t vkLeftWindows = 0x5B;
inline constexpr std::uint16_t vkPacket = 0xE7; // a character typed by other means than a key
inline constexpr std::uint16_t vkVolumeUp = 0xAF;
inline constexpr std::uint32_t altGr = control::rightAlt | control::leftCtrl;

} // namespace console_records
