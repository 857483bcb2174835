#include "terminal/records/record_decoder.h"

#include "terminal/records/key_tables.h"
#include "terminal/streams/unicode.h"

#include <utility>

namespace terminal::records {

namespace {

// Alt held while digits are typed on the keypad types a character by its
// number, which arrives when Alt is let go; the digits on the way are not
// presses. (With Num Lock off the keypad sends navigation keys, which are
// read as such: not every console marks the grey ones apart.)
bool isAltNumberEntry(const ConsoleRecord &record) {
  const Modifiers modifiers = modifiersHeld(record.controlKeys);
  return modifiers.alt && !modifiers.ctrl && record.virtualKey >= virtualKey::numpad0 &&
         record.virtualKey <= virtualKey::numpad9;
}

} // namespace

std::optional<Key> RecordDecoder::feed(const ConsoleRecord &record) {
  if (record.kind != ConsoleRecord::Kind::key) {
    return std::nullopt;
  }
  if (!record.keyDown) {
    // Alt let go after a character's number was typed on the keypad: the
    // release carries that character.
    if (record.virtualKey == virtualKey::menu && record.character != 0) {
      return typed(record);
    }
    return std::nullopt;
  }
  if (record.virtualKey == virtualKey::tab && modifiersHeld(record.controlKeys).shift) {
    // Back-tab, with Ctrl or Alt too; with Ctrl the console gives Tab no character.
    return Key::named(SpecialKey::backTab, modifiersHeld(record.controlKeys));
  }
  if (record.character != 0 || record.virtualKey == virtualKey::escape) {
    return typed(record);
  }
  if (isAltNumberEntry(record)) {
    return std::nullopt;
  }
  const std::optional<Key> key = keyForVirtualKey(record.virtualKey);
  if (!key) {
    return std::nullopt; // Shift, Ctrl, Alt or a lock key alone, or a key with no special key of its own
  }
  return key->with(modifiersHeld(record.controlKeys));
}

std::optional<Key> RecordDecoder::typed(const ConsoleRecord &record) {
  // Esc types 27; Wine's console reports it with no character.
  const char16_t unit =
      record.virtualKey == virtualKey::escape && record.character == 0 ? u'\x1b' : record.character;
  const std::optional<int> character = codePoint(unit);
  if (!character) {
    return std::nullopt;
  }
  const Modifiers modifiers = modifiersHeld(record.controlKeys);
  // The console reports AltGr as Alt with Ctrl; it types characters of its
  // own (@ and the euro sign on German layouts). Alt alone is held with the
  // character.
  return Key::character(*character, {.alt = modifiers.alt && !modifiers.ctrl && record.keyDown});
}

// A half pair waits for its other half in the very next character only.
std::optional<int> RecordDecoder::codePoint(char16_t unit) {
  const char16_t high = std::exchange(highSurrogate_, 0);
  if (unicode::isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return std::nullopt;
  }
  if (unicode::isLowSurrogate(unit)) {
    return high == 0 ? unicode::replacementCharacter : unicode::fromSurrogates(high, unit);
  }
  return unit;
}

} // namespace terminal::records
