/*
 * Feeds console input records to terminal::RecordDecoder and compares the keys that come out.
 * Small helpers build the records, and keysOf passes a sequence of them through one decoder. The
 * first table covers sequences, including those that must yield no key or join several records
 * into one. The second pairs a single record with the bytes a POSIX terminal sends for the same
 * key and runs those through terminal::KeyDecoder, so that both decoders are held to the same
 * result.
 */
#include "terminal/windows/key_record.h"

#include "terminal/posix/key_decoder.h"

#include "case_name.h"
#include "terminal/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::ConsoleRecord;
using terminal::Key;
namespace vk = terminal::virtualKey;
namespace held = terminal::controlKey;

using Kind = ConsoleRecord::Kind;

ConsoleRecord down(std::uint16_t key, char16_t character = 0, std::uint32_t controlKeys = 0) {
  return {.kind = Kind::key,
          .keyDown = true,
          .virtualKey = key,
          .character = character,
          .controlKeys = controlKeys};
}
// A release can carry a character that matters: in alt_number_entry the keypad digits 0, 2, 5, 2
// give no keys, and letting go of Alt delivers 252, which is 0xFC. Other releases in the table
// give nothing.
ConsoleRecord up(std::uint16_t key, char16_t character = 0, std::uint32_t controlKeys = 0) {
  ConsoleRecord record = down(key, character, controlKeys);
  record.keyDown = false;
  return record;
}
ConsoleRecord other(Kind kind) { return {.kind = kind}; }

// A letter key as the console reports it: its virtual key is its capital.
ConsoleRecord letter(char typed, std::uint32_t controlKeys = 0) {
  // Only a to z are shifted, so letter('a') and letter('A') share the virtual key 0x41 and differ
  // in the character typed.
  const char capital = typed >= 'a' && typed <= 'z' ? static_cast<char>(typed - 'a' + 'A') : typed;
  return down(static_cast<std::uint16_t>(capital), static_cast<char16_t>(typed), controlKeys);
}

constexpr std::uint16_t vkC = 'C';
constexpr std::uint16_t vkQ = 'Q';
constexpr std::uint16_t vkControl = 0x11;
constexpr std::uint16_t vkCapsLock = 0x14;
constexpr std::uint16_t vkLeftWindows = 0x5B;
constexpr std::uint16_t vkPacket = 0xE7; // a character typed by other means than a key
constexpr std::uint16_t vkVolumeUp = 0xAF;
// Windows reports AltGr as these two bits together. The decoder must not take them for Alt, or '@'
// typed with AltGr+Q would come out as a special key.
constexpr std::uint32_t altGr = held::rightAlt | held::leftCtrl;

// The decoder lives for the whole sequence because some keys depend on earlier records; a new one
// for each call keeps rows independent.
std::vector<Key> keysOf(const std::vector<ConsoleRecord> &records) {
  terminal::RecordDecoder decoder;
  std::vector<Key> keys;
  for (const ConsoleRecord &record : records) {
    // A record that completes no key gives an empty optional. Of the pair 0xD83D, 0xDE00 only the
    // second gives a key: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    if (const auto key = decoder.feed(record)) {
      keys.push_back(*key);
    }
  }
  return keys;
}

struct Case {
  const char *name;
  std::vector<ConsoleRecord> records;
  std::vector<Key> keys;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Case &tested, std::ostream *out) { *out << tested.name; }

class RecordDecoding : public testing::TestWithParam<Case> {};

TEST_P(RecordDecoding, ReportsTheKeysPressed) { EXPECT_EQ(keysOf(GetParam().records), GetParam().keys); }

// Surrogate halves without a partner are treated differently: a lone low one becomes 0xFFFD, while
// a high one followed by a letter is dropped and the letter kept. F13 to F24 take the codes of
// Shift with F1 to F12, so 0x7C gives 84, and the virtual key after F24 gives nothing.
const Case cases[] = {
    {"letter_press_and_release", {letter('a'), up('A', u'a')}, {ch('a')}},
    {"releases_alone", {up('A', u'a'), up(vk::up)}, {}},
    {"mouse_window_menu_focus",
     {other(Kind::mouse), other(Kind::windowSize), other(Kind::menu), other(Kind::focus)},
     {}},
    {"shift_alone_then_capital", {down(vk::shift, 0, held::shift), letter('A', held::shift)}, {ch('A')}},
    {"ctrl_alt_windows_and_locks_alone",
     {down(vkControl, 0, held::leftCtrl), down(vk::menu, 0, held::leftAlt), down(vkLeftWindows),
      down(vkCapsLock, 0, held::capsLock), down(vkVolumeUp)},
     {}},
    {"ctrl_c_is_a_key", {down(vkC, u'\x03', held::leftCtrl)}, {ch(3)}},
    {"enter", {down(0x0D, u'\r')}, {ch('\r')}},
    {"esc_with_character", {down(vk::escape, u'\x1b')}, {ch(27)}},
    {"esc_without_character", {down(vk::escape)}, {ch(27)}},
    {"accented_letter", {down(0xDE, u'\u00e9')}, {ch(0xE9)}},
    {"euro_sign", {down(vkPacket, u'\u20ac')}, {ch(0x20AC)}},
    {"surrogate_pair_is_one_key", {down(vkPacket, u'\xd83d'), down(vkPacket, u'\xde00')}, {ch(0x1F600)}},
    {"surrogate_pair_with_releases_between",
     {down(vkPacket, u'\xd83d'), up(vkPacket, u'\xd83d'), down(vkPacket, u'\xde00'), up(vkPacket, u'\xde00')},
     {ch(0x1F600)}},
    {"lone_low_surrogate", {down(vkPacket, u'\xde00')}, {ch(0xFFFD)}},
    {"high_surrogate_then_letter", {down(vkPacket, u'\xd83d'), letter('x')}, {ch('x')}},
    {"held_key_repeats", {letter('a'), letter('a'), letter('a'), up('A', u'a')}, {ch('a'), ch('a'), ch('a')}},
    {"up", {down(vk::up, 0)}, {special(72)}},
    {"shift_up", {down(vk::up, 0, held::shift)}, {special(72)}},
    {"ctrl_up", {down(vk::up, 0, held::rightCtrl)}, {special(141)}},
    {"alt_up", {down(vk::up, 0, held::leftAlt)}, {special(152)}},
    {"alt_wins_over_ctrl_and_shift",
     {down(vk::erase, 0, held::leftAlt | held::leftCtrl | held::shift)},
     {special(163)}},
    {"navigation_keys",
     {down(vk::home), down(vk::end), down(vk::pageUp), down(vk::pageDown), down(vk::insert), down(vk::erase),
      down(vk::clear)},
     {special(71), special(79), special(73), special(81), special(82), special(83), special(76)}},
    {"f1_f10_f12", {down(vk::f1), down(0x79), down(vk::f12)}, {special(59), special(68), special(134)}},
    {"shift_f1_ctrl_f2_alt_f3",
     {down(vk::f1, 0, held::shift), down(0x71, 0, held::leftCtrl), down(0x72, 0, held::leftAlt)},
     {special(84), special(95), special(106)}},
    {"f13_to_f24_are_shift_f1_to_f12",
     {down(0x7C), down(vk::f24), down(vk::f24 + 1)},
     {special(84), special(136)}},
    {"shift_tab", {down(vk::tab, u'\t', held::shift)}, {special(15)}},
    {"tab", {down(vk::tab, u'\t')}, {ch('\t')}},
    {"ctrl_shift_tab_without_a_character", {down(vk::tab, 0, held::shift | held::leftCtrl)}, {special(148)}},
    {"ctrl_tab_without_a_character_types_nothing", {down(vk::tab, 0, held::leftCtrl)}, {}},
    {"alt_x", {down('X', u'x', held::leftAlt)}, {special('x')}},
    {"alt_enter", {down(0x0D, u'\r', held::leftAlt)}, {special('\r')}},
    {"alt_wide_character", {down(vkPacket, u'\u20ac', held::leftAlt)}, {special(0)}},
    {"altgr_q_types_its_character", {down(vkQ, u'@', altGr)}, {ch('@')}},
    {"altgr_e_types_euro", {down('E', u'\u20ac', altGr)}, {ch(0x20AC)}},
    {"alt_number_entry",
     {down(vk::menu, 0, held::leftAlt), down(vk::numpad0, 0, held::leftAlt | held::numLock),
      down(0x62, 0, held::leftAlt | held::numLock), down(0x65, 0, held::leftAlt | held::numLock),
      down(0x62, 0, held::leftAlt | held::numLock), up(vk::menu, u'\u00fc', held::numLock)},
     {ch(0xFC)}},
    {"alt_keypad_up_is_alt_up", {down(vk::up, 0, held::leftAlt)}, {special(152)}},
    {"alt_released_alone", {down(vk::menu, 0, held::leftAlt), up(vk::menu)}, {}},
    {"special_then_letter", {down(vk::up, 0), letter('b')}, {special(72), ch('b')}},
};

INSTANTIATE_TEST_SUITE_P(Records, RecordDecoding, testing::ValuesIn(cases), CaseName());

// The same key, as a POSIX terminal sends it and as the console reports it.
struct SameKey {
  const char *name;
  // Nothing marks the end of the bytes for the decoder, so the sequence must complete its key by
  // its last byte.
  std::string bytes;
  ConsoleRecord record;
};

void PrintTo(const SameKey &tested, std::ostream *out) { *out << tested.name; }

class BothPlatforms : public testing::TestWithParam<SameKey> {};

TEST_P(BothPlatforms, GiveTheSameResult) {
  const std::vector<Key> fromRecords = keysOf({GetParam().record});
  terminal::KeyDecoder decoder;
  std::vector<Key> fromBytes;
  for (const char byte : GetParam().bytes) {
    // Where char is signed, 0xC3 would otherwise be passed on as -61 instead of 195.
    if (const auto key = decoder.feed(static_cast<unsigned char>(byte))) {
      fromBytes.push_back(*key);
    }
  }
  // Two empty results would compare equal, so the row must first prove that its record gives
  // exactly one key.
  ASSERT_EQ(fromRecords.size(), 1U);
  EXPECT_EQ(fromBytes, fromRecords);
}

// The modifier number in these sequences is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: "1;5D"
// is Left with Ctrl, "9;6u" is Tab with Ctrl and Shift, and "27;4;9~" is Tab with Alt and Shift.
const SameKey sameKeys[] = {
    {"letter", "q", letter('q')},
    {"ctrl_c", "\x03", down(vkC, u'\x03', held::leftCtrl)},
    {"accented_letter", "\xC3\xA9", down(0xDE, u'\u00e9')},
    {"up", "\x1b[A", down(vk::up, 0)},
    {"ctrl_left", "\x1b[1;5D", down(vk::left, 0, held::leftCtrl)},
    {"alt_page_down", "\x1b[6;3~", down(vk::pageDown, 0, held::leftAlt)},
    {"shift_delete", "\x1b[3;2~", down(vk::erase, 0, held::shift)},
    {"home", "\x1b[H", down(vk::home, 0)},
    {"insert", "\x1b[2~", down(vk::insert, 0)},
    {"keypad_5", "\x1b[E", down(vk::clear)},
    {"f1", "\x1bOP", down(vk::f1)},
    {"shift_f5", "\x1b[15;2~", down(0x74, 0, held::shift)},
    {"ctrl_f11", "\x1b[23;5~", down(0x7A, 0, held::rightCtrl)},
    {"alt_f12", "\x1b[24;3~", down(vk::f12, 0, held::leftAlt)},
    {"shift_tab", "\x1b[Z", down(vk::tab, u'\t', held::shift)},
    // With Ctrl the console types no character for Tab.
    {"ctrl_shift_tab", "\x1b[9;6u", down(vk::tab, 0, held::shift | held::leftCtrl)},
    {"alt_shift_tab", "\x1b[27;4;9~", down(vk::tab, u'\t', held::shift | held::leftAlt)},
    {"alt_x", "\x1bx", down('X', u'x', held::leftAlt)},
};

INSTANTIATE_TEST_SUITE_P(Keys, BothPlatforms, testing::ValuesIn(sameKeys), CaseName());

} // namespace
