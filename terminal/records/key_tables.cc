/*
 * Translates the console's key numbers into the program's own terms: a virtual-key code is looked
 * up in a constant table, and the control-key bits are folded into three modifiers. The two
 * lookups share no state; the record decoder joins them, passing the held modifiers to the key
 * found. It turns to the table only after characters, Esc and Shift+Tab, which therefore have no
 * rows.
 */
#include "terminal/records/key_tables.h"

#include <algorithm>
#include <array>
#include <span>

namespace terminal::records {

namespace {

using enum SpecialKey;

// A virtual key and the special key it stands for.
struct Row {
  std::uint16_t virtualKey;
  Key key;
};

constexpr Key key(SpecialKey named, Modifiers held = {}) { return Key::named(named, held); }

// The search stops at the first match, so a code may have only one row. The upper function keys
// carry Shift in the row itself: function(13) is 0x70 + 12 = 0x7C, giving F1 with Shift.
constexpr auto virtualKeys = std::to_array<Row>({
    {virtualKey::clear, key(begin)},
    {virtualKey::pageUp, key(pageUp)},
    {virtualKey::pageDown, key(pageDown)},
    {virtualKey::end, key(end)},
    {virtualKey::home, key(home)},
    {virtualKey::left, key(left)},
    {virtualKey::up, key(up)},
    {virtualKey::right, key(right)},
    {virtualKey::down, key(down)},
    {virtualKey::insert, key(insert)},
    {virtualKey::del, key(del)},
    {virtualKey::function(1), key(f1)},
    {virtualKey::function(2), key(f2)},
    {virtualKey::function(3), key(f3)},
    {virtualKey::function(4), key(f4)},
    {virtualKey::function(5), key(f5)},
    {virtualKey::function(6), key(f6)},
    {virtualKey::function(7), key(f7)},
    {virtualKey::function(8), key(f8)},
    {virtualKey::function(9), key(f9)},
    {virtualKey::function(10), key(f10)},
    {virtualKey::function(11), key(f11)},
    {virtualKey::function(12), key(f12)},
    {virtualKey::function(13), key(f1, shift)},
    {virtualKey::function(14), key(f2, shift)},
    {virtualKey::function(15), key(f3, shift)},
    {virtualKey::function(16), key(f4, shift)},
    {virtualKey::function(17), key(f5, shift)},
    {virtualKey::function(18), key(f6, shift)},
    {virtualKey::function(19), key(f7, shift)},
    {virtualKey::function(20), key(f8, shift)},
    {virtualKey::function(21), key(f9, shift)},
    {virtualKey::function(22), key(f10, shift)},
    {virtualKey::function(23), key(f11, shift)},
    {virtualKey::function(24), key(f12, shift)},
});

} // namespace

std::optional<Key> keyForVirtualKey(std::uint16_t key) {
  // std::find_if, not std::ranges::find: older libc++ has no ranges algorithms.
  const auto *const row = std::find_if(virtualKeys.begin(), virtualKeys.end(),
                                       [key](const Row &each) { return each.virtualKey == key; });
  // A code without a row, such as 0x10 for Shift alone, gives nothing, and the decoder then drops
  // the record.
  return row == virtualKeys.end() ? std::nullopt : std::optional<Key>(row->key);
}

Modifiers modifiersHeld(std::uint32_t controlKeys) {
  using namespace controlKey;
  // Either side's key sets the flag: 0x0009, right Alt with left Ctrl, gives both alt and ctrl,
  // which the decoder takes for AltGr.
  return {.shift = (controlKeys & shift) != 0,
          .alt = (controlKeys & (leftAlt | rightAlt)) != 0,
          .ctrl = (controlKeys & (leftCtrl | rightCtrl)) != 0};
}

} // namespace terminal::records
