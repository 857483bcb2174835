#include "terminal/bytes/control_sequence.h"

#include "terminal/bytes/key_fields.h"
#include "terminal/streams/unicode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace terminal::bytes {

namespace {

// What comes before the final byte, by what it makes of the sequence.
enum class Head : std::uint8_t {
  reply,   // ESC [ ? and numbers alone: one of the replies to the questions asked at the start
  other,   // any other private marker, an intermediate or a marker out of place: a report or a reply
  release, // a key let go, kitty's event type 3
  key,     // none of these: a key press, or a report in a key's shape
};

Head headOf(const ControlSequence &sequence) {
  const CsiParameters &p = sequence.parameters;
  if (sequence.intermediate || p.hasMarker() || p.malformed()) {
    const bool reply = !sequence.intermediate && !p.malformed() && !p.hasSubFields() && p.marker() == '?';
    return reply ? Head::reply : Head::other;
  }
  return KeyFields(p).event() == releaseEvent ? Head::release : Head::key;
}

Finished pressOf(std::optional<Key> key) {
  return {.kind = key ? Event::Kind::press : Event::Kind::report, .key = key};
}

std::optional<Key> withHeld(std::optional<Key> key, Modifiers held) { return key ? key->with(held) : key; }

// A key reported by its code, kitty's ESC [ code:shifted ; m u or xterm's
// ESC [ 27 ; m ; code ~: a character, with Shift and Ctrl applied to it as a
// classic terminal would, or one of kitty's own numbers.
std::optional<Key> keyByCode(int code, int shiftedCode, Modifiers modifiers) {
  const std::optional<Key> kitty = keyForKittyNumber(code);
  if (kitty && kitty->kind == Key::Kind::special) {
    return kitty->with(modifiers);
  }
  int typed = code;
  if (kitty) {
    typed = kitty->codePoint; // the character its classic form types
  } else if (isKittyNumber(code) || code <= 0 || !unicode::isScalarValue(code)) {
    return std::nullopt; // a modifier or lock key alone, a media key
  }
  if (typed == '\t' && modifiers.shift) {
    // Shift+Tab is back-tab, with Ctrl or Alt too, as ESC ESC [ Z and the console give it.
    return Key::named(SpecialKey::backTab, modifiers);
  }
  if (modifiers.shift && shiftedCode > 0 && unicode::isScalarValue(shiftedCode)) {
    typed = shiftedCode;
  } else if (modifiers.shift && typed >= 'a' && typed <= 'z') {
    typed -= 'a' - 'A';
  }
  if (modifiers.ctrl) {
    typed = controlCharacter(typed);
  }
  return Key::character(typed, {.alt = modifiers.alt});
}

// The readings of a sequence, one for each row below.

Meaning flags(const ControlSequence & /*sequence*/) { return Finished{.kind = Event::Kind::flags}; }
Meaning attributes(const ControlSequence & /*sequence*/) { return Finished{.kind = Event::Kind::attributes}; }
Meaning noKey(const ControlSequence & /*sequence*/) { return Finished{.kind = Event::Kind::report}; }
Meaning released(const ControlSequence & /*sequence*/) { return Finished{.kind = Event::Kind::release}; }
Meaning pasteFollows(const ControlSequence & /*sequence*/) { return PasteFollows{}; }
Meaning mouseFollows(const ControlSequence & /*sequence*/) { return MouseFollows{}; }

Meaning letterKey(const ControlSequence &sequence) {
  return pressOf(keyForFinal(Introducer::csi, sequence.final, sequence.parameters));
}

// ESC [ row ; column R, also a modified F3 when its row is 1.
Meaning position(const ControlSequence &sequence) {
  return Finished{.kind = Event::Kind::position,
                  .key = keyForFinal(Introducer::csi, sequence.final, sequence.parameters)};
}

// ESC [ n ~, rxvt's $ ^ @, Sun's z and AIX's q, with the modifiers of field 1.
Meaning numberedKey(const ControlSequence &sequence) {
  const KeyFields fields(sequence.parameters);
  return pressOf(withHeld(keyForNumber(sequence.final, fields.number()), fields.modifiers()));
}

Meaning kittyKey(const ControlSequence &sequence) {
  const KeyFields fields(sequence.parameters);
  return pressOf(keyByCode(fields.number(), fields.shiftedCode(), fields.modifiers()));
}

Meaning otherKey(const ControlSequence &sequence) {
  const KeyFields fields(sequence.parameters);
  return pressOf(keyByCode(fields.otherKeyCode(), 0, fields.modifiers()));
}

// Windows Terminal's win32-input-mode, ESC [ Vk ; Sc ; Uc ; Kd ; Cs ; Rc _,
// is the console's key record as text: virtual key, scan code, character
// (one UTF-16 unit), 1 down or 0 up, control-key state, repeat count. The
// console's own decoder reads it, so a key counts as it does on Windows; the
// scan code and the repeat count play no part (a held key is one press).
Meaning consoleRecord(const ControlSequence &sequence) {
  constexpr int largestUnit = 0xFFFF;
  enum class Field : std::uint8_t { virtualKey, scanCode, character, keyDown, controlKeys };
  const auto field = [&sequence](Field named) { return sequence.parameters.at(static_cast<int>(named)); };
  return records::ConsoleRecord{
      .keyDown = field(Field::keyDown) != 0,
      .virtualKey = static_cast<std::uint16_t>(std::min(field(Field::virtualKey), largestUnit)),
      .character = static_cast<char16_t>(std::min(field(Field::character), largestUnit)),
      .controlKeys = static_cast<std::uint32_t>(field(Field::controlKeys)),
  };
}

constexpr unsigned char anyFinal = 0;
constexpr int anyNumber = -1;
constexpr int noLimit = CsiParameters::fieldsKept + 1; // fieldCount() counts no further

// The fields a row asks for: its first number, how many, and whether they
// may have sub-fields.
struct Fields {
  int number = anyNumber;
  int fewest = 0;
  int most = noLimit;
  bool subFields = true;
};

// A shape of ESC [ ... final and how it is read.
struct ShapeRow {
  Head head;
  unsigned char final;
  Meaning (*reading)(const ControlSequence &);
  Fields fields = {};
};

constexpr int modifyOtherKeysNumber = 27;
constexpr int pasteStartNumber = 200;

// In the order they are tried: a sequence is read by the first row whose
// shape it has.
constexpr auto shapeRows = std::to_array<ShapeRow>({
    {Head::reply, 'u', flags},
    {Head::reply, 'c', attributes},
    {Head::reply, anyFinal, noKey},
    {Head::other, anyFinal, noKey},
    {Head::release, anyFinal, released},
    // Before the F3 row of finalRows, which has the same bytes.
    {Head::key, 'R', position, {.fewest = 1, .subFields = false}},
    {Head::key, 'u', kittyKey},
    {Head::key, '~', otherKey, {.number = modifyOtherKeysNumber, .fewest = 3}},
    {Head::key, '~', pasteFollows, {.number = pasteStartNumber}},
    {Head::key, '~', numberedKey},
    // The Hurd's Insert; after a number, rxvt's Ctrl+Shift.
    {Head::key, '@', letterKey, {.most = 0}},
    {Head::key, '@', numberedKey},
    {Head::key, '$', numberedKey},
    {Head::key, '^', numberedKey},
    // xterm's Sun mode writes a modifier as field 1, as on its other numbered
    // keys; AIX numbers its modified keys apart, so a second field there is
    // some other sequence.
    {Head::key, 'z', numberedKey, {.most = 2}},
    {Head::key, 'z', noKey},
    {Head::key, 'q', numberedKey, {.most = 1}},
    {Head::key, 'q', noKey},
    {Head::key, '_', consoleRecord},
    {Head::key, 'M', mouseFollows, {.most = 0}},
    {Head::key, 'M', noKey},
    {Head::key, anyFinal, letterKey},
});

bool hasShape(const ShapeRow &row, Head head, unsigned char final, const CsiParameters &p) {
  const Fields &fields = row.fields;
  return row.head == head && (row.final == anyFinal || row.final == final) &&
         (fields.number == anyNumber || fields.number == KeyFields(p).number()) &&
         p.fieldCount() >= fields.fewest && p.fieldCount() <= fields.most &&
         (fields.subFields || !p.hasSubFields());
}

// Whether every sequence of the lower row's shape has the upper row's too.
constexpr bool covers(const ShapeRow &upper, const ShapeRow &lower) {
  const Fields &above = upper.fields;
  const Fields &below = lower.fields;
  return upper.head == lower.head && (upper.final == anyFinal || upper.final == lower.final) &&
         (above.number == anyNumber || above.number == below.number) && above.fewest <= below.fewest &&
         above.most >= below.most && (above.subFields || !below.subFields);
}

// Whether each row is the first for some sequence: one that a row above
// covers is never read.
constexpr bool everyShapeRowIsRead() {
  for (std::size_t index = 0; index < shapeRows.size(); ++index) {
    for (std::size_t above = 0; above < index; ++above) {
      if (covers(shapeRows.at(above), shapeRows.at(index))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(everyShapeRowIsRead(), "a row of shapeRows is never read: a row above has all its shape");

} // namespace

Meaning meaningOf(const ControlSequence &sequence) {
  if (sequence.introducer != Introducer::csi) {
    // ESC O and ESC [ [ carry keys alone, and end at any byte that is no number.
    const std::optional<Key> key = keyForFinal(sequence.introducer, sequence.final, sequence.parameters);
    return key ? Meaning(pressOf(key)) : Meaning(Broken{});
  }
  const Head head = headOf(sequence);
  // std::find_if, not std::ranges::find_if: older libc++ has no ranges algorithms.
  const auto *const row = std::find_if(shapeRows.begin(), shapeRows.end(), [&](const ShapeRow &each) {
    return hasShape(each, head, sequence.final, sequence.parameters);
  });
  return row == shapeRows.end() ? Meaning(Finished{}) : row->reading(sequence);
}

} // namespace terminal::bytes
