#pragma once

#include "terminal/keys/keys.h"

#include <cstdint>
#include <optional>

// The console's key records come from ReadConsoleInputW on Windows
// (windows/terminal_device.cc), and as text from Windows Terminal's
// win32-input-mode to a program anywhere (bytes/byte_decoder.cc,
// consoleRecord). What a wait makes of them, and where: record_decoder.cc
// (RecordDecoder::), then key_tables.cc, with the modifiers from the
// control-key state (modifiersHeld):
//
//   key-down with a character    that character; a surrogate   typed, codePoint
//                                pair is one
//   VK_ESCAPE                    Esc, 27, with or without a    typed
//                                character
//   Alt (no Ctrl) with one       that character with Alt       typed
//   Alt and Ctrl (AltGr) with    that character                typed
//   one
//   VK_TAB with Shift            Shift+Tab, with Ctrl or Alt   feed
//                                too, with or without a
//                                character
//   VK_UP DOWN RIGHT LEFT HOME END PRIOR NEXT INSERT DELETE    feed, virtualKeys
//   CLEAR                        Up ... Page Up, Page Down,
//                                Insert, Delete, keypad 5
//   VK_F1-VK_F12, VK_F13-VK_F24  F1-F12, Shift+F1-F12          feed, virtualKeys
//   release of VK_MENU with a    the character typed as Alt    feed, typed
//   character                    and its number on the keypad
//
// Skipped: key-ups, mouse, window-size, menu and focus records, keypad digits
// held with Alt (a character's number being typed; isAltNumberEntry), and
// every other key without a character (Shift, Ctrl, Alt, the Windows and lock
// keys alone).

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
// listed above. It does no I/O: the caller feeds each record as it is read.
// A record yields at most one key; the others (releases, mouse, window,
// focus and menu records, Shift, Ctrl or Alt alone, the first half of a
// surrogate pair) yield nothing. The byte decoder keeps one for every
// win32-input-mode record a terminal sends during the run.
class RecordDecoder {
public:
  std::optional<Key> feed(const ConsoleRecord &record);

private:
  std::optional<Key> typed(const ConsoleRecord &record);
  std::optional<int> codePoint(char16_t unit);

  char16_t highSurrogate_ = 0; // waiting for the pair's second half
};

} // namespace terminal::records
