#pragma once

#include "terminal/keys.h"

#include <cstdint>
#include <optional>

namespace terminal::records {

// What a wait looks at in one console input record, copied out of it so that
// reading it needs no Windows header (key_tables.h holds the numbers).
struct ConsoleRecord {
  enum class Kind : std::uint8_t { key, mouse, windowSize, menu, focus };
  Kind kind = Kind::key;
  bool keyDown = true;
  std::uint16_t virtualKey = 0;
  char16_t character = 0; // one UTF-16 unit; 0 when the key types none
  std::uint32_t controlKeys = 0;
};

// Turns console input records into key presses, one record at a time, as
// terminal.h lists them. It does no I/O: the caller feeds each record as it
// is read. A record yields at most one key; the others (releases, mouse,
// window, focus and menu records, Shift, Ctrl or Alt alone, the first half
// of a surrogate pair) yield nothing.
class KeyDecoder {
public:
  std::optional<Key> feed(const ConsoleRecord &record);

private:
  std::optional<Key> typed(const ConsoleRecord &record);
  std::optional<int> codePoint(char16_t unit);

  char16_t highSurrogate_ = 0; // waiting for the pair's second half
};

} // namespace terminal::records
