#include "terminal/bytes/key_tables.h"

#include "terminal/keys/key_rows.h"

#include <array>

namespace terminal::bytes {

namespace {

using enum SpecialKey;

using FinalRow = KeyRow<unsigned char>;
using NumberRow = KeyRow<int>;

constexpr Key key(SpecialKey named, Modifiers held = {}) { return Key::named(named, held); }
constexpr Key typed(int character) { return Key::character(character); }

constexpr auto finals = std::to_array<FinalRow>({
    {'A', key(up)},
    {'B', key(down)},
    {'C', key(right)},
    {'D', key(left)},
    {'H', key(home)},
    {'F', key(end)},
    {'E', key(begin)},
    {'G', key(begin)},
    {'Z', key(backTab)},
    {'P', key(f1)},
    {'Q', key(f2)},
    {'R', key(f3)},
    {'S', key(f4)},
});

constexpr auto rxvtCsiFinals = std::to_array<FinalRow>(
    {{'a', key(up, shift)}, {'b', key(down, shift)}, {'c', key(right, shift)}, {'d', key(left, shift)}});
constexpr auto rxvtSs3Finals = std::to_array<FinalRow>(
    {{'a', key(up, ctrl)}, {'b', key(down, ctrl)}, {'c', key(right, ctrl)}, {'d', key(left, ctrl)}});

// PuTTY's VT100+ function keys, ESC O T to ESC O [ for F5-F12 (its F1-F4
// are the usual ESC O P-S). ESC O X is read as F9 rather than as the '=' of
// an application keypad: F9 is on every keyboard, while that '=' needs a
// keypad that has one in a mode this program never asks for. ESC O Z is F11
// for the same reason; back-tab is ESC [ Z.
constexpr auto vt100PlusFinals = std::to_array<FinalRow>({
    {'T', key(f5)},
    {'U', key(f6)},
    {'V', key(f7)},
    {'W', key(f8)},
    {'X', key(f9)},
    {'Y', key(f10)},
    {'Z', key(f11)},
    {'[', key(f12)},
});

// SCO's keys, ESC [ letter with no number: F1-F12 are M to X, Shift+F1-F12
// Y to j, Insert L. Where SCO's letter is already another key's (its F3 to
// F7 are ESC [ O to S, Shift+F2 to Shift+F6 Z and a to d) that key is read:
// a special key all the same, except O, focus-out, which is no key at all.
// ESC [ M alone is F1 only once the Esc delay has passed with nothing after
// it, since an X10 mouse report brings its three bytes along.
constexpr auto scoFinals = std::to_array<FinalRow>({
    {'L', key(insert)},
    {'M', key(f1)},
    {'N', key(f2)},
    {'T', key(f8)},
    {'U', key(f9)},
    {'V', key(f10)},
    {'W', key(f11)},
    {'X', key(f12)},
    {'Y', key(f1, shift)},
    {'e', key(f7, shift)},
    {'f', key(f8, shift)},
    {'g', key(f9, shift)},
    {'h', key(f10, shift)},
    {'i', key(f11, shift)},
    {'j', key(f12, shift)},
});

// The GNU Hurd console's Insert, ESC [ @ with no number: after a number '@'
// is rxvt's Ctrl+Shift.
constexpr auto hurdFinals = std::to_array<FinalRow>({{'@', key(insert)}});

constexpr auto linuxConsoleFinals =
    std::to_array<FinalRow>({{'A', key(f1)}, {'B', key(f2)}, {'C', key(f3)}, {'D', key(f4)}, {'E', key(f5)}});

constexpr auto keypadFinals = std::to_array<FinalRow>({
    {'j', typed('*')},
    {'k', typed('+')},
    {'l', typed(',')},
    {'m', typed('-')},
    {'n', typed('.')},
    {'o', typed('/')},
    {'p', typed('0')},
    {'q', typed('1')},
    {'r', typed('2')},
    {'s', typed('3')},
    {'t', typed('4')},
    {'u', typed('5')},
    {'v', typed('6')},
    {'w', typed('7')},
    {'x', typed('8')},
    {'y', typed('9')},
    {'M', typed('\r')},
    // '=' would be X, which is PuTTY's F9 (above).
});

constexpr auto vt220Numbers = std::to_array<NumberRow>({
    {1, key(home)},       {2, key(insert)},     {3, key(del)},        {4, key(end)},
    {5, key(pageUp)},     {6, key(pageDown)},   {7, key(home)},       {8, key(end)},
    {11, key(f1)},        {12, key(f2)},        {13, key(f3)},        {14, key(f4)},
    {15, key(f5)},        {17, key(f6)},        {18, key(f7)},        {19, key(f8)},
    {20, key(f9)},        {21, key(f10)},       {23, key(f11)},       {24, key(f12)},
    {25, key(f3, shift)}, {26, key(f4, shift)}, {28, key(f5, shift)}, {29, key(f6, shift)},
    {31, key(f7, shift)}, {32, key(f8, shift)}, {33, key(f9, shift)}, {34, key(f10, shift)},
});

// Sun's consoles and xterm's Sun function-key mode, ESC [ n z: F1-F12 are
// 224-235 (xterm gives F11 and F12 192 and 193 of its own), the right-hand
// keypad's R7-R15 are 214-222 in rows of three, Home Up Page Up, Left 5
// Right, End Down Page Down (a type 4 keyboard's only cursor keys; its 5,
// 218, is no key here), Insert is 247 or 2 and Delete 3.
constexpr auto sunNumbers = std::to_array<NumberRow>({
    {2, key(insert)}, {3, key(del)},        {192, key(f11)},  {193, key(f12)},   {214, key(home)},
    {215, key(up)},   {216, key(pageUp)},   {217, key(left)}, {219, key(right)}, {220, key(end)},
    {221, key(down)}, {222, key(pageDown)}, {224, key(f1)},   {225, key(f2)},    {226, key(f3)},
    {227, key(f4)},   {228, key(f5)},       {229, key(f6)},   {230, key(f7)},    {231, key(f8)},
    {232, key(f9)},   {233, key(f10)},      {234, key(f11)},  {235, key(f12)},   {247, key(insert)},
});

// AIX's aixterm and console, ESC [ n q, the number written with three
// digits: F1-F12 are 001-012. Older consoles number Page Up and Page Down
// 159 and 153.
constexpr auto aixNumbers = std::to_array<NumberRow>({
    {1, key(f1)},
    {2, key(f2)},
    {3, key(f3)},
    {4, key(f4)},
    {5, key(f5)},
    {6, key(f6)},
    {7, key(f7)},
    {8, key(f8)},
    {9, key(f9)},
    {10, key(f10)},
    {11, key(f11)},
    {12, key(f12)},
    {139, key(insert)},
    {146, key(end)},
    {150, key(pageUp)},
    {153, key(pageDown)},
    {154, key(pageDown)},
    {159, key(pageUp)},
});

// kitty's own numbers for keys that have no character of their own, or a
// character of their own only in the classic form (Esc, Enter, Tab, Backspace).
constexpr auto kittyNumbers = std::to_array<NumberRow>({
    {57344, typed('\x1b')},
    {57345, typed('\r')},
    {57346, typed('\t')},
    {57347, typed('\x7f')},
    {57348, key(insert)},
    {57349, key(del)},
    {57350, key(left)},
    {57351, key(right)},
    {57352, key(up)},
    {57353, key(down)},
    {57354, key(pageUp)},
    {57355, key(pageDown)},
    {57356, key(home)},
    {57357, key(end)},
    // 57358-57363: the lock keys, Print Screen, Pause and Menu
    {57364, key(f1)},
    {57365, key(f2)},
    {57366, key(f3)},
    {57367, key(f4)},
    {57368, key(f5)},
    {57369, key(f6)},
    {57370, key(f7)},
    {57371, key(f8)},
    {57372, key(f9)},
    {57373, key(f10)},
    {57374, key(f11)},
    {57375, key(f12)},
    {57376, key(f1, shift)},
    {57377, key(f2, shift)},
    {57378, key(f3, shift)},
    {57379, key(f4, shift)},
    {57380, key(f5, shift)},
    {57381, key(f6, shift)},
    {57382, key(f7, shift)},
    {57383, key(f8, shift)},
    {57384, key(f9, shift)},
    {57385, key(f10, shift)},
    {57386, key(f11, shift)},
    {57387, key(f12, shift)},
    {57388, key(f1, ctrl)},
    {57389, key(f2, ctrl)},
    {57390, key(f3, ctrl)},
    {57391, key(f4, ctrl)},
    {57392, key(f5, ctrl)},
    {57393, key(f6, ctrl)},
    {57394, key(f7, ctrl)},
    {57395, key(f8, ctrl)},
    {57396, key(f9, ctrl)},
    {57397, key(f10, ctrl)},
    {57398, key(f11, ctrl)},
    // 57399-57416: the keypad's characters, KP_0 to KP_SEPARATOR
    {57399, typed('0')},
    {57400, typed('1')},
    {57401, typed('2')},
    {57402, typed('3')},
    {57403, typed('4')},
    {57404, typed('5')},
    {57405, typed('6')},
    {57406, typed('7')},
    {57407, typed('8')},
    {57408, typed('9')},
    {57409, typed('.')},
    {57410, typed('/')},
    {57411, typed('*')},
    {57412, typed('-')},
    {57413, typed('+')},
    {57414, typed('\r')},
    {57415, typed('=')},
    {57416, typed(',')},
    // 57417-57427: the keypad's other keys, KP_LEFT to KP_BEGIN
    {57417, key(left)},
    {57418, key(right)},
    {57419, key(up)},
    {57420, key(down)},
    {57421, key(pageUp)},
    {57422, key(pageDown)},
    {57423, key(home)},
    {57424, key(end)},
    {57425, key(insert)},
    {57426, key(del)},
    {57427, key(begin)},
    // 57428-57454: media keys, then Shift, Ctrl, Alt, Super, Hyper, Meta alone
});

constexpr int kittyFirst = 0xE000; // kitty's numbers lie in Unicode's private use area
constexpr int kittyLast = 0xF8FF;

} // namespace

std::optional<Key> keyForFinal(unsigned char final) { return lookUp<unsigned char>(finals, final); }

std::optional<Key> rxvtKeyForFinal(unsigned char introducer, unsigned char final) {
  return lookUp<unsigned char>(introducer == '[' ? rxvtCsiFinals : rxvtSs3Finals, final);
}

std::optional<Key> vt100PlusKeyForFinal(unsigned char final) {
  return lookUp<unsigned char>(vt100PlusFinals, final);
}

std::optional<Key> scoKeyForFinal(unsigned char final) { return lookUp<unsigned char>(scoFinals, final); }

std::optional<Key> linuxConsoleKeyForFinal(unsigned char final) {
  return lookUp<unsigned char>(linuxConsoleFinals, final);
}

std::optional<Key> hurdKeyForFinal(unsigned char final) { return lookUp<unsigned char>(hurdFinals, final); }

std::optional<Key> keypadKeyForFinal(unsigned char final) {
  return lookUp<unsigned char>(keypadFinals, final);
}

std::optional<Key> keyForNumber(int number) { return lookUp<int>(vt220Numbers, number); }

std::optional<Key> sunKeyForNumber(int number) { return lookUp<int>(sunNumbers, number); }

std::optional<Key> aixKeyForNumber(int number) { return lookUp<int>(aixNumbers, number); }

std::optional<Key> keyForKittyNumber(int number) { return lookUp<int>(kittyNumbers, number); }

bool isKittyNumber(int number) { return number >= kittyFirst && number <= kittyLast; }

Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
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
