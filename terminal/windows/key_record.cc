#include "terminal/windows/key_record.h"

namespace terminal {

namespace {

constexpr int replacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

Modifiers heldModifiers(std::uint32_t controlKeys) {
  using namespace controlKey;
  return {.shift = (controlKeys & shift) != 0,
          .alt = (controlKeys & (leftAlt | rightAlt)) != 0,
          .ctrl = (controlKeys & (leftCtrl | rightCtrl)) != 0};
}

std::optional<SpecialKey> specialKeyFor(std::uint16_t key) {
  switch (key) {
  case virtualKey::up: return SpecialKey::up;
  case virtualKey::down: return SpecialKey::down;
  case virtualKey::right: return SpecialKey::right;
  case virtualKey::left: return SpecialKey::left;
  case virtualKey::home: return SpecialKey::home;
  case virtualKey::end: return SpecialKey::end;
  case virtualKey::pageUp: return SpecialKey::pageUp;
  case virtualKey::pageDown: return SpecialKey::pageDown;
  case virtualKey::insert: return SpecialKey::insert;
  case virtualKey::erase: return SpecialKey::erase;
  case virtualKey::clear: return SpecialKey::begin;
  default: break;
  }
  if (key >= virtualKey::f1 && key <= virtualKey::f24) {
    constexpr int functionKeys = 12; // F13-F24 are F1-F12 with Shift, as on other terminals
    return functionKey((key - virtualKey::f1) % functionKeys);
  }
  return std::nullopt;
}

// Alt held while digits are typed on the keypad types a character by its
// number, which arrives when Alt is let go; the digits on the way are not
// presses. (With Num Lock off the keypad sends navigation keys, which are
// taken as such: not every console marks the grey ones apart.)
bool isAltNumberEntry(const ConsoleRecord &record) {
  const Modifiers modifiers = heldModifiers(record.controlKeys);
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
  if (record.virtualKey == virtualKey::tab && heldModifiers(record.controlKeys).shift) {
    // Back-tab, with Ctrl or Alt too; with Ctrl the console gives Tab no character.
    return Key::special(secondCode(SpecialKey::backTab, heldModifiers(record.controlKeys)));
  }
  if (record.character != 0 || record.virtualKey == virtualKey::escape) {
    return typed(record);
  }
  if (isAltNumberEntry(record)) {
    return std::nullopt;
  }
  const std::optional<SpecialKey> key = specialKeyFor(record.virtualKey);
  if (!key) {
    return std::nullopt; // Shift, Ctrl, Alt or a lock key alone, or a key with no code of its own
  }
  Modifiers modifiers = heldModifiers(record.controlKeys);
  modifiers.shift = modifiers.shift || record.virtualKey > virtualKey::f12;
  return Key::special(secondCode(*key, modifiers));
}

std::optional<Key> RecordDecoder::typed(const ConsoleRecord &record) {
  // Esc types 27; Wine's console reports it with no character.
  const char16_t unit =
      record.virtualKey == virtualKey::escape && record.character == 0 ? u'\x1b' : record.character;
  const std::optional<int> character = codePoint(unit);
  if (!character) {
    return std::nullopt;
  }
  const Modifiers modifiers = heldModifiers(record.controlKeys);
  // The console reports AltGr as Alt with Ctrl; it types characters of its
  // own (@ and the euro sign on German layouts). Alt alone makes the key
  // special.
  if (modifiers.alt && !modifiers.ctrl && record.keyDown) {
    return Key::special(secondCodeForAlt(*character));
  }
  return Key::character(*character);
}

std::optional<int> RecordDecoder::codePoint(char16_t unit) {
  const char16_t high = highSurrogate_;
  highSurrogate_ = 0;
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return std::nullopt;
  }
  if (isLowSurrogate(unit)) {
    if (high == 0) {
      return replacementCharacter;
    }
    return 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
  }
  return unit;
}

} // namespace terminal
