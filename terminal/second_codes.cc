/*
 * Turns a key press into one number or two: answer returns a plain character's code point, or
 * returns 0 and keeps a second code for take to hand out. A plain character leaves a kept code in
 * place and another special key overwrites it, so take has to come before the next answer.
 */
#include "terminal/second_codes.h"

#include <array>
#include <cstddef>
#include <utility>

namespace terminal {

namespace {

struct Codes {
  int plain, shift, ctrl, alt;
};

// Indexed by SpecialKey.
constexpr std::array<Codes, 24> secondCodes{{
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {77, 77, 116, 157},   // right
    {75, 75, 115, 155},   // left
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
    {76, 76, 143, 76},    // keypad 5
    {15, 15, 148, 165},   // Shift+Tab
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
}};

bool leavesSecondCode(const Key &key) { return key.kind == Key::Kind::special || key.modifiers.alt; }

} // namespace

int secondCode(const Key &key) {
  if (key.kind == Key::Kind::character) {
    // Alt+a gives 97; a character above 0xFF, such as the euro sign (0x20AC), gives 0.
    return key.codePoint <= 0xFF ? key.codePoint : 0;
  }
  // Alt outranks Ctrl, and Ctrl outranks Shift: F1 with all three held gives 104.
  const Codes &codes = secondCodes.at(static_cast<std::size_t>(key.special));
  if (key.modifiers.alt) {
    return codes.alt;
  }
  if (key.modifiers.ctrl) {
    return codes.ctrl;
  }
  return key.modifiers.shift ? codes.shift : codes.plain;
}

// The exchange empties the slot, so a second take gets nothing.
std::optional<int> PendingCode::take() { return std::exchange(code_, std::nullopt); }

int PendingCode::answer(const Key &key) {
  if (leavesSecondCode(key)) {
    code_ = secondCode(key);
    return 0;
  }
  return key.codePoint;
}

} // namespace terminal
