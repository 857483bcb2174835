/*
 * Checks which keys a RecordDecoder makes of console records. Each table row pairs a run of
 * records, built with the console_records helpers, with the keys it must give; keysOf feeds the
 * run in order, gathers what comes out and starts a new decoder after each key. The last test
 * sends single presses through the same function to cover the function keys by number. Order
 * within a row matters, because a decoder carries half a surrogate pair from one record to the
 * next.
 */
#include "terminal/records/record_decoder.h"

#include "named_cases.h"
#include "terminal/keys/key_notation.h"
#include "terminal/records/console_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console_records;
using namespace key_notation;
using terminal::Key;
using tests::PrintTo;

using Kind = ConsoleRecord::Kind;

// Every key the waits would read, each by a decoder of its own, as a wait
// reads one.
std::vector<Key> keysOf(const std::vector<ConsoleRecord> &records) {
  // Kept for as long as records yield no key, since one key can take several: u'\xd83d' gives
  // nothing by itself and must still be remembered when u'\xde00' completes it, even with a
  // release in between.
  terminal::records::RecordDecoder decoder;
  std::vector<Key> keys;
  for (const ConsoleRecord &record : records) {
    if (const auto key = decoder.feed(record)) {
      keys.push_back(*key);
      // Nothing remembered before a key can help the next one. A held key still repeats: three
      // presses of 'a' go to three decoders and give three keys.
      decoder = terminal::records::RecordDecoder();
    }
  }
  return keys;
}

// Empty keys is an expectation of its own: the records, such as releases or Shift pressed alone,
// must type nothing.
struct Case {
  const char *name;
  std::vector<ConsoleRecord> records;
  std::vector<Key> keys;
};

class RecordDecoding : public testing::TestWithParam<Case> {};

// Comparing whole vectors also catches a surplus key, a missing one and a wrong order.
TEST_P(RecordDecoding, ReportsTheKeysPressed) { EXPECT_EQ(keysOf(GetParam().records), GetParam().keys); }

// The halves d83d and de00 combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half alone
// becomes 0xFFFD, while a high half followed by a letter vanishes. Left Alt with a character gives
// the alt modifier, but altGr, which is right Alt with left Ctrl, gives the bare character.
// Releasing Alt types something only when its record has a character, as after digits entered on
// the keypad. Function key 25 lies past the last run and gives nothing.
const Case cases[] = {
    {"letter_press_and_release", {letter('a'), release('A', u'a')}, {ch('a')}},
    {"releases_alone", {release('A', u'a'), release(vk::up)}, {}},
    {"mouse_window_menu_focus",
     {other(Kind::mouse), other(Kind::windowSize), other(Kind::menu), other(Kind::focus)},
     {}},
    {"shift_alone_then_capital",
     {press(vk::shift, 0, control::shift), letter('A', control::shift)},
     {ch('A')}},
    {"ctrl_alt_windows_and_locks_alone",
     {press(vkControl, 0, control::leftCtrl), press(vk::menu, 0, control::leftAlt), press(vkLeftWindows),
      press(vkCapsLock, 0, control::capsLock), press(vkVolumeUp)},
     {}},
    {"ctrl_c_is_a_key", {press(vkC, u'\x03', control::leftCtrl)}, {ch(3)}},
    {"enter", {press(0x0D, u'\r')}, {ch('\r')}},
    {"esc_with_character", {press(vk::escape, u'\x1b')}, {ch(27)}},
    {"esc_without_character", {press(vk::escape)}, {ch(27)}},
    {"accented_letter", {press(0xDE, u'\u00e9')}, {ch(0xE9)}},
    {"euro_sign", {press(vkPacket, u'\u20ac')}, {ch(0x20AC)}},
    {"surrogate_pair_is_one_key", {press(vkPacket, u'\xd83d'), press(vkPacket, u'\xde00')}, {ch(0x1F600)}},
    {"surrogate_pair_with_releases_between",
     {press(vkPacket, u'\xd83d'), release(vkPacket, u'\xd83d'), press(vkPacket, u'\xde00'),
      release(vkPacket, u'\xde00')},
     {ch(0x1F600)}},
    {"surrogate_pairs_at_their_edges",
     {press(vkPacket, u'\xd800'), press(vkPacket, u'\xdc00'), press(vkPacket, u'\xdbff'),
      press(vkPacket, u'\xdfff')},
     {ch(0x10000), ch(0x10FFFF)}},
    {"lone_low_surrogate", {press(vkPacket, u'\xde00')}, {ch(0xFFFD)}},
    {"lone_low_surrogate_after_a_letter", {letter('a'), press(vkPacket, u'\xde00')}, {ch('a'), ch(0xFFFD)}},
    {"high_surrogate_then_letter", {press(vkPacket, u'\xd83d'), letter('x')}, {ch('x')}},
    {"held_key_repeats",
     {letter('a'), letter('a'), letter('a'), release('A', u'a')},
     {ch('a'), ch('a'), ch('a')}},
    {"up", {press(vk::up, 0)}, {key(up)}},
    {"shift_up", {press(vk::up, 0, control::shift)}, {key(up, shift)}},
    {"ctrl_up", {press(vk::up, 0, control::rightCtrl)}, {key(up, ctrl)}},
    {"alt_up", {press(vk::up, 0, control::leftAlt)}, {key(up, alt)}},
    {"alt_ctrl_and_shift_together",
     {press(vk::del, 0, control::leftAlt | control::leftCtrl | control::shift)},
     {key(del, ctrl | alt | shift)}},
    {"navigation_keys",
     {press(vk::home), press(vk::end), press(vk::pageUp), press(vk::pageDown), press(vk::insert),
      press(vk::del), press(vk::clear)},
     {key(home), key(end), key(pageUp), key(pageDown), key(insert), key(del), key(begin)}},
    {"f1_f10_f12",
     {press(vk::function(1)), press(0x79), press(vk::function(12))},
     {key(f1), key(f10), key(f12)}},
    {"shift_f1_ctrl_f2_alt_f3",
     {press(vk::function(1), 0, control::shift), press(0x71, 0, control::leftCtrl),
      press(0x72, 0, control::leftAlt)},
     {key(f1, shift), key(f2, ctrl), key(f3, alt)}},
    {"f13_to_f24_are_shift_f1_to_f12",
     {press(0x7C), press(vk::function(24)), press(vk::function(25))},
     {key(f1, shift), key(f12, shift)}},
    {"shift_tab", {press(vk::tab, u'\t', control::shift)}, {key(backTab, shift)}},
    {"tab", {press(vk::tab, u'\t')}, {ch('\t')}},
    // By number, as a terminal's win32-input-mode writes them: 9 is Tab, 8 Backspace.
    {"shift_tab_by_number", {press(0x09, u'\t', control::shift)}, {key(backTab, shift)}},
    {"shift_backspace_by_number", {press(0x08, u'\b', control::shift)}, {ch('\b')}},
    {"ctrl_shift_tab_without_a_character",
     {press(vk::tab, 0, control::shift | control::leftCtrl)},
     {key(backTab, ctrl | shift)}},
    {"ctrl_tab_without_a_character_types_nothing", {press(vk::tab, 0, control::leftCtrl)}, {}},
    {"alt_x", {press('X', u'x', control::leftAlt)}, {ch('x', alt)}},
    {"alt_enter", {press(0x0D, u'\r', control::leftAlt)}, {ch('\r', alt)}},
    {"alt_wide_character", {press(vkPacket, u'\u20ac', control::leftAlt)}, {ch(0x20AC, alt)}},
    {"altgr_q_types_its_character", {press(vkQ, u'@', altGr)}, {ch('@')}},
    {"altgr_e_types_euro", {press('E', u'\u20ac', altGr)}, {ch(0x20AC)}},
    {"alt_number_entry",
     {press(vk::menu, 0, control::leftAlt), press(vk::numpad0, 0, control::leftAlt | control::numLock),
      press(0x62, 0, control::leftAlt | control::numLock),
      press(0x65, 0, control::leftAlt | control::numLock),
      press(0x62, 0, control::leftAlt | control::numLock), release(vk::menu, u'\u00fc', control::numLock)},
     {ch(0xFC)}},
    {"alt_keypad_up_is_alt_up", {press(vk::up, 0, control::leftAlt)}, {key(up, alt)}},
    {"alt_released_alone", {press(vk::menu, 0, control::leftAlt), release(vk::menu)}, {}},
    {"special_then_letter", {press(vk::up, 0), letter('b')}, {key(up), ch('b')}},
};

// GoogleTest puts what CaseName returns into the test names, which must be unique within the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RecordDecoding, testing::ValuesIn(cases), CaseName());

TEST(VirtualKeys, EveryFunctionKeyInItsRun) {
  for (int function = 0; function < 24; ++function) {
    // Counts from 0 so that the remainder wraps at twelve: 11 gives F12 unmodified, and 12, the
    // press of vk::function(13), gives F1 with Shift.
    const auto named = functionKey(function % 12 + 1);
    const terminal::Modifiers held = function < 12 ? terminal::Modifiers{} : shift;
    EXPECT_EQ(keysOf({press(vk::function(function + 1))}), std::vector{key(named, held)})
        << "F" << function + 1;
  }
}

} // namespace
