#include "terminal/bytes/key_tables.h"

#include "terminal/bytes/key_fields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace terminal::bytes {

namespace {

// The numbers a key sequence carries before its final byte, by their form.
enum class Numbers : std::uint8_t {
  none,          // ESC [ A, ESC O A
  modifierField, // ESC [ 1 ; m A (the first number 0, 1 or none); ESC O m A, ESC O 1 ; m A
  loneModifier,  // ESC [ m A with m 2-16, the older form
  other,         // any other: a report, such as the cursor's place, ESC [ row ; column R
};

struct SentNumbers {
  Numbers form = Numbers::none;
  Modifiers modifiers; // what the modifier says is held
};

// How a row reads the numbers before its final byte.
enum class Reading : std::uint8_t {
  modifierField,  // none or the modifier field, whose modifiers are held
  orLoneModifier, // the same, or the older lone modifier
  ignoresNumbers, // the row's key whatever numbers come
  noNumber,       // none at all
};

using enum SpecialKey;
using enum Introducer;
using enum Reading;

constexpr Key key(SpecialKey named, Modifiers held = {}) { return Key::named(named, held); }
constexpr Key typed(int character) { return Key::character(character); }

// A form keyed by its final byte, and how its numbers are read.
struct FinalRow {
  Introducer introducer;
  unsigned char final;
  Key key;
  Reading reading;
};

// In the order they are tried: where rows share an introducer and a final
// byte, the first whose reading accepts the numbers sent is the key.
constexpr auto finalRows = std::to_array<FinalRow>({
    // rxvt's Shift+cursor keys, whatever numbers come before.
    {csi, 'a', key(up, shift), ignoresNumbers},
    {csi, 'b', key(down, shift), ignoresNumbers},
    {csi, 'c', key(right, shift), ignoresNumbers},
    {csi, 'd', key(left, shift), ignoresNumbers},
    // PuTTY's VT100+ F5-F12 (its F1-F4 are the usual ESC O P-S), before the
    // keypad's rows and back-tab's: ESC O X is F9, not the keypad's '=', as
    // F9 is on every keyboard while that '=' needs a keypad that has one in
    // a mode this program never asks for; ESC O Z is F11 for the same reason,
    // and back-tab is ESC [ Z.
    {ss3, 'T', key(f5), ignoresNumbers},
    {ss3, 'U', key(f6), ignoresNumbers},
    {ss3, 'V', key(f7), ignoresNumbers},
    {ss3, 'W', key(f8), ignoresNumbers},
    {ss3, 'X', key(f9), ignoresNumbers},
    {ss3, 'Y', key(f10), ignoresNumbers},
    {ss3, 'Z', key(f11), ignoresNumbers},
    {ss3, '[', key(f12), ignoresNumbers},
    // The keypad in application mode: the character it types.
    {ss3, 'j', typed('*'), ignoresNumbers},
    {ss3, 'k', typed('+'), ignoresNumbers},
    {ss3, 'l', typed(','), ignoresNumbers},
    {ss3, 'm', typed('-'), ignoresNumbers},
    {ss3, 'n', typed('.'), ignoresNumbers},
    {ss3, 'o', typed('/'), ignoresNumbers},
    {ss3, 'p', typed('0'), ignoresNumbers},
    {ss3, 'q', typed('1'), ignoresNumbers},
    {ss3, 'r', typed('2'), ignoresNumbers},
    {ss3, 's', typed('3'), ignoresNumbers},
    {ss3, 't', typed('4'), ignoresNumbers},
    {ss3, 'u', typed('5'), ignoresNumbers},
    {ss3, 'v', typed('6'), ignoresNumbers},
    {ss3, 'w', typed('7'), ignoresNumbers},
    {ss3, 'x', typed('8'), ignoresNumbers},
    {ss3, 'y', typed('9'), ignoresNumbers},
    {ss3, 'M', typed('\r'), ignoresNumbers},
    // The cursor keys and Home, End, whose older form ESC [ m A carries the
    // modifier alone; not F1-F4, as ESC [ n R could be half a cursor report.
    {csiOrSs3, 'A', key(up), orLoneModifier},
    {csiOrSs3, 'B', key(down), orLoneModifier},
    {csiOrSs3, 'C', key(right), orLoneModifier},
    {csiOrSs3, 'D', key(left), orLoneModifier},
    {csiOrSs3, 'H', key(home), orLoneModifier},
    {csiOrSs3, 'F', key(end), orLoneModifier},
    {csiOrSs3, 'E', key(begin), modifierField},
    {csiOrSs3, 'G', key(begin), modifierField},
    {csiOrSs3, 'Z', key(backTab), modifierField},
    {csiOrSs3, 'P', key(f1), modifierField},
    {csiOrSs3, 'Q', key(f2), modifierField},
    {csiOrSs3, 'R', key(f3), modifierField},
    {csiOrSs3, 'S', key(f4), modifierField},
    // rxvt's Ctrl+cursor keys.
    {ss3, 'a', key(up, ctrl), modifierField},
    {ss3, 'b', key(down, ctrl), modifierField},
    {ss3, 'c', key(right, ctrl), modifierField},
    {ss3, 'd', key(left, ctrl), modifierField},
    // SCO's keys, with no number: F1-F12 are M to X, Shift+F1-F12 Y to j,
    // Insert L. Its letters that are another key's above (F3 to F7 are
    // ESC [ O to S, Shift+F2 to Shift+F6 Z and a to d) are that key, but O,
    // focus-out, which is no key at all. ESC [ M comes here only alone, once
    // the Esc delay has passed, since an X10 mouse report brings three bytes.
    {csi, 'L', key(insert), noNumber},
    {csi, 'M', key(f1), noNumber},
    {csi, 'N', key(f2), noNumber},
    {csi, 'T', key(f8), noNumber},
    {csi, 'U', key(f9), noNumber},
    {csi, 'V', key(f10), noNumber},
    {csi, 'W', key(f11), noNumber},
    {csi, 'X', key(f12), noNumber},
    {csi, 'Y', key(f1, shift), noNumber},
    {csi, 'e', key(f7, shift), noNumber},
    {csi, 'f', key(f8, shift), noNumber},
    {csi, 'g', key(f9, shift), noNumber},
    {csi, 'h', key(f10, shift), noNumber},
    {csi, 'i', key(f11, shift), noNumber},
    {csi, 'j', key(f12, shift), noNumber},
    // The GNU Hurd console's Insert; after a number, '@' is rxvt's Ctrl+Shift.
    {csi, '@', key(insert), noNumber},
    // The Linux console's F1-F5.
    {linuxConsole, 'A', key(f1), ignoresNumbers},
    {linuxConsole, 'B', key(f2), ignoresNumbers},
    {linuxConsole, 'C', key(f3), ignoresNumbers},
    {linuxConsole, 'D', key(f4), ignoresNumbers},
    {linuxConsole, 'E', key(f5), ignoresNumbers},
});

constexpr bool names(Introducer row, Introducer sent) {
  return row == sent || (row == csiOrSs3 && (sent == csi || sent == ss3));
}

constexpr bool accepts(Reading reading, Numbers form) {
  switch (reading) {
  case modifierField: return form == Numbers::none || form == Numbers::modifierField;
  case orLoneModifier: return form != Numbers::other;
  case ignoresNumbers: return true;
  case noNumber: return form == Numbers::none;
  }
  return false;
}

// The index of the first row that `matches`, or the table's size.
template <typename Row, std::size_t size, typename Matches>
constexpr std::size_t firstRow(const std::array<Row, size> &rows, Matches matches) {
  for (std::size_t index = 0; index < size; ++index) {
    if (matches(rows.at(index))) {
      return index;
    }
  }
  return size;
}

constexpr std::size_t firstFinalRow(Introducer sent, unsigned char final, Numbers form) {
  return firstRow(finalRows, [&](const FinalRow &row) {
    return names(row.introducer, sent) && row.final == final && accepts(row.reading, form);
  });
}

constexpr int largestLoneModifier = 16; // Shift, Alt, Ctrl and Meta in xterm's numbering

// The numbers of ESC [ ... final by their form. A first number above 1 with
// a modifier after it is a report, such as the cursor's place.
SentNumbers csiNumbers(const CsiParameters &parameters) {
  const KeyFields fields(parameters);
  const int count = parameters.fieldCount();
  if (count == 0) {
    return {};
  }
  if (count <= 2 && fields.number(1) <= 1) {
    return {.form = Numbers::modifierField, .modifiers = fields.modifiers()};
  }
  if (count == 1 && fields.number() <= largestLoneModifier) {
    return {.form = Numbers::loneModifier, .modifiers = modifiersFromParameter(fields.number())};
  }
  return {.form = Numbers::other, .modifiers = {}};
}

// The numbers after an introducer by their form, as sentForms lists them.
SentNumbers numbersSent(Introducer introducer, const CsiParameters &numbers) {
  switch (introducer) {
  case csi: return csiNumbers(numbers);
  case ss3: return {.form = Numbers::modifierField, .modifiers = modifiersFromParameter(numbers.at(0))};
  default: return {};
  }
}

// What each introducer can carry: ESC O's one number is a modifier (none
// written is read as one holding nothing), and ESC [ [ has none.
struct Sent {
  Introducer introducer;
  Numbers form;
};
constexpr auto sentForms = std::to_array<Sent>({
    {csi, Numbers::none},
    {csi, Numbers::modifierField},
    {csi, Numbers::loneModifier},
    {csi, Numbers::other},
    {ss3, Numbers::modifierField},
    {linuxConsole, Numbers::none},
});

// Whether each row is the first for some bytes it accepts: one that rows above
// always win over is never read.
constexpr bool everyFinalRowIsRead() {
  for (std::size_t index = 0; index < finalRows.size(); ++index) {
    const FinalRow &row = finalRows.at(index);
    const std::size_t read = firstRow(sentForms, [&](const Sent &sent) {
      return names(row.introducer, sent.introducer) && accepts(row.reading, sent.form) &&
             firstFinalRow(sent.introducer, row.final, sent.form) == index;
    });
    if (read == sentForms.size()) {
      return false;
    }
  }
  return true;
}
static_assert(everyFinalRowIsRead(), "a row of finalRows is never read: a row above accepts all its bytes");

// A run of numbers that stand for a run of keys: `first` for the key `from`,
// each number after it for the key after, in SpecialKey's order or the
// characters'. A run of one is a single number.
struct KeyRun {
  int first;
  int last;
  Key from;

  constexpr KeyRun(int only, Key key) : KeyRun(only, only, key) {}
  constexpr KeyRun(int firstNumber, int lastNumber, Key firstKey)
      : first(firstNumber), last(lastNumber), from(firstKey) {}

  [[nodiscard]] constexpr bool holds(int number) const { return number >= first && number <= last; }
  // The key of a number the run holds.
  [[nodiscard]] constexpr Key keyFor(int number) const {
    const int steps = number - first;
    if (from.kind == Key::Kind::character) {
      return Key::character(from.codePoint + steps, from.modifiers);
    }
    return Key::named(static_cast<SpecialKey>(static_cast<int>(from.special) + steps), from.modifiers);
  }
  // Whether every number of the run has a key: a run of special keys ends by F12.
  [[nodiscard]] constexpr bool fits() const {
    return first <= last &&
           (from.kind == Key::Kind::character ||
            static_cast<int>(from.special) + (last - first) <= static_cast<int>(SpecialKey::f12));
  }
};

// A numbered form, ESC [ number final: the final and the run of numbers.
struct NumberedRow {
  unsigned char final;
  KeyRun run;
};

constexpr auto numberedRows = std::to_array<NumberedRow>({
    // VT220's keys. 25 to 34 are what Shift+F3 to Shift+F10 send.
    {'~', {1, key(home)}},
    {'~', {2, key(insert)}},
    {'~', {3, key(del)}},
    {'~', {4, key(end)}},
    {'~', {5, key(pageUp)}},
    {'~', {6, key(pageDown)}},
    {'~', {7, key(home)}},
    {'~', {8, key(end)}},
    {'~', {11, 15, key(f1)}},
    {'~', {17, 21, key(f6)}},
    {'~', {23, 24, key(f11)}},
    {'~', {25, 26, key(f3, shift)}},
    {'~', {28, 29, key(f5, shift)}},
    {'~', {31, 34, key(f7, shift)}},
    // Sun's consoles and xterm's Sun function-key mode: F1-F12 are 224-235
    // (xterm gives F11 and F12 192 and 193 of its own), the right-hand
    // keypad's R7-R15 are 214-222 in rows of three, Home Up Page Up, Left 5
    // Right, End Down Page Down (a type 4 keyboard's only cursor keys; its 5,
    // 218, is no key here), Insert is 247 or 2 and Delete 3.
    {'z', {2, key(insert)}},
    {'z', {3, key(del)}},
    {'z', {192, 193, key(f11)}},
    {'z', {214, key(home)}},
    {'z', {215, key(up)}},
    {'z', {216, key(pageUp)}},
    {'z', {217, key(left)}},
    {'z', {219, key(right)}},
    {'z', {220, key(end)}},
    {'z', {221, key(down)}},
    {'z', {222, key(pageDown)}},
    {'z', {224, 235, key(f1)}},
    {'z', {247, key(insert)}},
    // AIX's aixterm and console, the number written with three digits:
    // F1-F12 are 001-012. Older consoles number Page Up and Page Down 159
    // and 153.
    {'q', {1, 12, key(f1)}},
    {'q', {139, key(insert)}},
    {'q', {146, key(end)}},
    {'q', {150, key(pageUp)}},
    {'q', {153, key(pageDown)}},
    {'q', {154, key(pageDown)}},
    {'q', {159, key(pageUp)}},
    // kitty's own numbers for keys that have no character of their own, or a
    // character of their own only in the classic form (Esc, Enter, Tab,
    // Backspace), as in ESC [ number u.
    {'u', {57344, typed('\x1b')}},
    {'u', {57345, typed('\r')}},
    {'u', {57346, typed('\t')}},
    {'u', {57347, typed('\x7f')}},
    {'u', {57348, key(insert)}},
    {'u', {57349, key(del)}},
    {'u', {57350, key(left)}},
    {'u', {57351, key(right)}},
    {'u', {57352, key(up)}},
    {'u', {57353, key(down)}},
    {'u', {57354, key(pageUp)}},
    {'u', {57355, key(pageDown)}},
    {'u', {57356, key(home)}},
    {'u', {57357, key(end)}},
    // 57358-57363: the lock keys, Print Screen, Pause and Menu
    {'u', {57364, 57375, key(f1)}},
    {'u', {57376, 57387, key(f1, shift)}}, // F13-F24
    {'u', {57388, 57398, key(f1, ctrl)}},  // F25-F35
    // 57399-57416: the keypad's characters, KP_0 to KP_SEPARATOR
    {'u', {57399, 57408, typed('0')}},
    {'u', {57409, typed('.')}},
    {'u', {57410, typed('/')}},
    {'u', {57411, typed('*')}},
    {'u', {57412, typed('-')}},
    {'u', {57413, typed('+')}},
    {'u', {57414, typed('\r')}},
    {'u', {57415, typed('=')}},
    {'u', {57416, typed(',')}},
    // 57417-57427: the keypad's other keys, KP_LEFT to KP_BEGIN
    {'u', {57417, key(left)}},
    {'u', {57418, key(right)}},
    {'u', {57419, key(up)}},
    {'u', {57420, key(down)}},
    {'u', {57421, key(pageUp)}},
    {'u', {57422, key(pageDown)}},
    {'u', {57423, key(home)}},
    {'u', {57424, key(end)}},
    {'u', {57425, key(insert)}},
    {'u', {57426, key(del)}},
    {'u', {57427, key(begin)}},
    // 57428-57454: media keys, then Shift, Ctrl, Alt, Super, Hyper, Meta alone
});

// rxvt's finals in place of '~', each marking modifiers held.
struct RxvtFinal {
  unsigned char final;
  Modifiers held;
};

constexpr auto rxvtFinals = std::to_array<RxvtFinal>({{'$', shift}, {'^', ctrl}, {'@', shift | ctrl}});

constexpr int kittyFirst = 0xE000; // kitty's numbers lie in Unicode's private use area
constexpr int kittyLast = 0xF8FF;

// Whether each row has a key for every number of its run, and none shares a
// number with a row above of the same final, which would read it.
constexpr bool everyNumberedRowIsRead() {
  for (std::size_t index = 0; index < numberedRows.size(); ++index) {
    const NumberedRow &row = numberedRows.at(index);
    if (!row.run.fits() || (row.final == 'u' && (row.run.first < kittyFirst || row.run.last > kittyLast))) {
      return false;
    }
    for (std::size_t above = 0; above < index; ++above) {
      const NumberedRow &earlier = numberedRows.at(above);
      if (earlier.final == row.final && earlier.run.first <= row.run.last &&
          row.run.first <= earlier.run.last) {
        return false;
      }
    }
  }
  return true;
}
static_assert(everyNumberedRowIsRead(), "a row of numberedRows is never read whole: it runs past F12, "
                                        "outside kitty's numbers or into a row above");

} // namespace

std::optional<Key> keyForFinal(Introducer introducer, unsigned char final, const CsiParameters &numbers) {
  const SentNumbers sent = numbersSent(introducer, numbers);
  const std::size_t index = firstFinalRow(introducer, final, sent.form);
  if (index == finalRows.size()) {
    return std::nullopt;
  }
  const FinalRow &row = finalRows.at(index);
  const bool modifiersCount = row.reading == modifierField || row.reading == orLoneModifier;
  return modifiersCount ? row.key.with(sent.modifiers) : row.key;
}

std::optional<Key> keyForNumber(unsigned char final, int number) {
  const std::size_t rxvt =
      firstRow(rxvtFinals, [final](const RxvtFinal &each) { return each.final == final; });
  if (rxvt < rxvtFinals.size()) {
    const std::optional<Key> key = keyForNumber('~', number);
    return key ? key->with(rxvtFinals.at(rxvt).held) : key;
  }
  const std::size_t row = firstRow(
      numberedRows, [&](const NumberedRow &each) { return each.final == final && each.run.holds(number); });
  return row < numberedRows.size() ? std::optional<Key>(numberedRows.at(row).run.keyFor(number))
                                   : std::nullopt;
}

std::optional<Key> keyForKittyNumber(int number) { return keyForNumber('u', number); }

bool isKittyNumber(int number) { return number >= kittyFirst && number <= kittyLast; }

Modifiers modifiersFromParameter(int parameter) {
  constexpr int largestModifier = 9999;
  const int bits = parameter > 1 ? std::min(parameter, largestModifier) - 1 : 0;
  return {.shift = (bits & 1) != 0, .alt = (bits & (2 | 8 | 32)) != 0, .ctrl = (bits & 4) != 0};
}

int controlCharacter(int character) {
  if (character >= '`' && character <= 'z') {
    return character - '`';
  }
  if (character >= '@' && character <= '_') {
    return character - '@';
  }
  switch (character) {
  case ' ':
  case '2': return 0;
  case '3': return 0x1B;
  case '4': return 0x1C;
  case '5': return 0x1D;
  case '6':
  case '~': return 0x1E;
  case '7':
  case '/': return 0x1F;
  case '8':
  case '?': return 0x7F;
  default: return character;
  }
}

} // namespace terminal::bytes
