// Feeds the console record decoder arbitrary records, each made of seven
// input bytes: the kind and key-down flag, the virtual key, the character's
// two bytes, and the control-key state's two bytes and the virtual key's
// high byte.
#include "terminal/records/record_decoder.h"

#include "fuzz/key_codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using terminal::Key;
using terminal::records::ConsoleRecord;

ConsoleRecord recordFrom(const std::uint8_t *bytes) {
  return {.kind = static_cast<ConsoleRecord::Kind>(bytes[0] % 5),
          .keyDown = (bytes[0] & 0x80U) != 0,
          .virtualKey = static_cast<std::uint16_t>(bytes[1] | (bytes[6] << 8U)),
          .character = static_cast<char16_t>(bytes[2] | (bytes[3] << 8U)),
          .controlKeys = static_cast<std::uint32_t>(bytes[4] | (bytes[5] << 8U))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  constexpr std::size_t recordSize = 7;
  constexpr std::uint16_t alt = 0x12;
  terminal::records::RecordDecoder decoder;
  for (std::size_t at = 0; at + recordSize <= size; at += recordSize) {
    const ConsoleRecord record = recordFrom(data + at);
    const auto key = decoder.feed(record);
    if (!key) {
      continue;
    }
    require(record.kind == ConsoleRecord::Kind::key);
    require(record.keyDown || (record.virtualKey == alt && record.character != 0));
    requireSoundCodes(*key);
    if (key->kind == Key::Kind::character) {
      require(key->codePoint > 0 && key->codePoint <= 0x10FFFF);
      require(key->codePoint < 0xD800 || key->codePoint > 0xDFFF); // never half a surrogate pair
    }
  }
  return 0;
}
