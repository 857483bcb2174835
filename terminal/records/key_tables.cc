#include "terminal/records/key_tables.h"

#include "terminal/key_rows.h"

#include <array>

namespace terminal::records {

namespace {

using enum SpecialKey;

using Row = KeyRow<std::uint16_t>;

constexpr Key key(SpecialKey named, Modifiers held = {}) { return Key::named(named, held); }

constexpr auto virtualKeys = std::to_array<Row>({
    {0x0C, key(begin)},      // VK_CLEAR
    {0x21, key(pageUp)},     // VK_PRIOR
    {0x22, key(pageDown)},   // VK_NEXT
    {0x23, key(end)},        // VK_END
    {0x24, key(home)},       // VK_HOME
    {0x25, key(left)},       // VK_LEFT
    {0x26, key(up)},         // VK_UP
    {0x27, key(right)},      // VK_RIGHT
    {0x28, key(down)},       // VK_DOWN
    {0x2D, key(insert)},     // VK_INSERT
    {0x2E, key(erase)},      // VK_DELETE
    {0x70, key(f1)},         // VK_F1
    {0x71, key(f2)},         // VK_F2
    {0x72, key(f3)},         // VK_F3
    {0x73, key(f4)},         // VK_F4
    {0x74, key(f5)},         // VK_F5
    {0x75, key(f6)},         // VK_F6
    {0x76, key(f7)},         // VK_F7
    {0x77, key(f8)},         // VK_F8
    {0x78, key(f9)},         // VK_F9
    {0x79, key(f10)},        // VK_F10
    {0x7A, key(f11)},        // VK_F11
    {0x7B, key(f12)},        // VK_F12
    {0x7C, key(f1, shift)},  // VK_F13
    {0x7D, key(f2, shift)},  // VK_F14
    {0x7E, key(f3, shift)},  // VK_F15
    {0x7F, key(f4, shift)},  // VK_F16
    {0x80, key(f5, shift)},  // VK_F17
    {0x81, key(f6, shift)},  // VK_F18
    {0x82, key(f7, shift)},  // VK_F19
    {0x83, key(f8, shift)},  // VK_F20
    {0x84, key(f9, shift)},  // VK_F21
    {0x85, key(f10, shift)}, // VK_F22
    {0x86, key(f11, shift)}, // VK_F23
    {0x87, key(f12, shift)}, // VK_F24
});

} // namespace

std::optional<Key> keyForVirtualKey(std::uint16_t key) { return lookUp<std::uint16_t>(virtualKeys, key); }

Modifiers modifiersHeld(std::uint32_t controlKeys) {
  using namespace controlKey;
  return {.shift = (controlKeys & shift) != 0,
          .alt = (controlKeys & (leftAlt | rightAlt)) != 0,
          .ctrl = (controlKeys & (leftCtrl | rightCtrl)) != 0};
}

} // namespace terminal::records
