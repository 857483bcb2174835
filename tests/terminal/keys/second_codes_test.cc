/*
 * Checks which codes successive waits return for a run of key presses: a plain character takes one
 * wait, while a special key or an Alt character takes two, a 0 and then its second code. The table
 * covers the keys by groups, a loop covers F1 to F10 in full, and the last test drives PendingCode
 * directly, the holder that keeps the second code between two waits.
 */
#include "terminal/keys/second_codes.h"

#include "named_cases.h"
#include "terminal/keys/key_notation.h"
#include "terminal/waits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace key_notation;
using terminal::Key;
using tests::PrintTo;

// The codes of all the keys stand in one flat list: up and then down give 0, 72, 0, 80.
struct Case {
  const char *name;
  std::vector<Key> keys;
  std::vector<int> waits;
};

class SecondCodes : public testing::TestWithParam<Case> {};

TEST_P(SecondCodes, WaitsReturnTheseCodes) { EXPECT_EQ(waitsFor(GetParam().keys), GetParam().waits); }

// A 0 is not always followed by a second code: the character 0 gives a lone 0, and the next wait
// gets 'b'. For Alt characters 0xFF is the last whose code fits, and 0x100 gives 0, 0. Where
// modifiers are combined, Alt wins over Ctrl and Ctrl over Shift: up with Ctrl and Alt gives 152,
// the same as with Alt alone.
const Case cases[] = {
    {"character", {ch('a')}, {'a'}},
    {"ctrl_space_is_0_and_leaves_nothing", {ch(0), ch('b')}, {0, 'b'}},
    {"alt_character", {ch('x', alt)}, {0, 'x'}},
    {"alt_latin1_character", {ch(0xE9, alt)}, {0, 0xE9}},
    {"alt_last_latin1_character", {ch(0xFF, alt), ch(0x100, alt)}, {0, 0xFF, 0, 0}},
    {"alt_wider_character_leaves_0", {ch(0x20AC, alt)}, {0, 0}},
    {"alt_esc", {ch(27, alt)}, {0, 27}},
    {"cursor_keys", {key(up), key(down), key(right), key(left)}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"shift_changes_no_cursor_key",
     {key(up, shift), key(del, shift), key(right, shift), key(end, shift)},
     {0, 72, 0, 83, 0, 77, 0, 79}},
    {"shift_changes_no_navigation_key",
     {key(down, shift), key(left, shift), key(home, shift), key(pageUp, shift), key(pageDown, shift),
      key(insert, shift)},
     {0, 80, 0, 75, 0, 71, 0, 73, 0, 81, 0, 82}},
    {"ctrl_cursor_keys",
     {key(up, ctrl), key(down, ctrl), key(right, ctrl), key(left, ctrl)},
     {0, 141, 0, 145, 0, 116, 0, 115}},
    {"alt_cursor_keys",
     {key(up, alt), key(down, alt), key(right, alt), key(left, alt)},
     {0, 152, 0, 160, 0, 157, 0, 155}},
    {"alt_before_ctrl_before_shift",
     {key(up, ctrl | alt), key(del, ctrl | alt | shift), key(f1, ctrl | shift)},
     {0, 152, 0, 163, 0, 94}},
    {"home_end_pages", {key(home), key(end), key(pageUp), key(pageDown)}, {0, 71, 0, 79, 0, 73, 0, 81}},
    {"alt_home_end_pages_insert",
     {key(home, alt), key(end, alt), key(pageUp, alt), key(pageDown, alt), key(insert, alt)},
     {0, 151, 0, 159, 0, 153, 0, 161, 0, 162}},
    {"ctrl_home_end_pages",
     {key(home, ctrl), key(end, ctrl), key(pageUp, ctrl), key(pageDown, ctrl)},
     {0, 119, 0, 117, 0, 132, 0, 118}},
    {"insert_delete",
     {key(insert), key(del), key(insert, ctrl), key(del, ctrl), key(del, alt)},
     {0, 82, 0, 83, 0, 146, 0, 147, 0, 163}},
    {"keypad_5_shift_and_alt_are_itself",
     {key(begin), key(begin, shift), key(begin, ctrl), key(begin, alt)},
     {0, 76, 0, 76, 0, 143, 0, 76}},
    {"back_tab",
     {key(backTab), key(backTab, shift), key(backTab, ctrl | shift), key(backTab, alt)},
     {0, 15, 0, 15, 0, 148, 0, 165}},
    {"f1_f10",
     {key(f1), key(f1, shift), key(f1, ctrl), key(f1, alt), key(f10), key(f10, alt)},
     {0, 59, 0, 84, 0, 94, 0, 104, 0, 68, 0, 113}},
    {"f11_f12",
     {key(f11), key(f11, shift), key(f11, ctrl), key(f11, alt), key(f12), key(f12, shift), key(f12, ctrl),
      key(f12, alt)},
     {0, 133, 0, 135, 0, 137, 0, 139, 0, 134, 0, 136, 0, 138, 0, 140}},
};

INSTANTIATE_TEST_SUITE_P(Table, SecondCodes, testing::ValuesIn(cases), CaseName());

// F1 to F10 number their codes in runs: plain from 59, Shift from 84, Ctrl
// from 94 and Alt from 104, so every row of the table is checked against its run.
TEST(SecondCodes, F1ToF10InEveryRow) {
  // Counts from 0 to serve as the offset in each run, while functionKey counts from 1. For F10 the
  // offset is 9, which gives 68, 93, 103 and 113. F11 and F12 stay out, as their codes do not
  // continue these runs: plain F11 is 133, not 69.
  for (int function = 0; function < 10; ++function) {
    const auto named = functionKey(function + 1);
    EXPECT_EQ(waitsFor({key(named), key(named, shift), key(named, ctrl), key(named, alt)}),
              (std::vector{0, 59 + function, 0, 84 + function, 0, 94 + function, 0, 104 + function}))
        << "F" << function + 1;
  }
}

TEST(PendingCode, KeepsOneCodeForOneWait) {
  terminal::PendingCode pending;
  EXPECT_FALSE(pending.take());
  // The 0 is returned now and 141, the code of Ctrl with up, is kept for the next take.
  EXPECT_EQ(pending.codeFor(key(up, ctrl)), 0);
  EXPECT_EQ(pending.take(), 141);
  // Taking the code empties the holder; otherwise a later wait would return 141 again.
  EXPECT_FALSE(pending.take());
  EXPECT_EQ(pending.codeFor(ch('q')), 'q');
  // A plain character is complete in one code and must leave nothing behind.
  EXPECT_FALSE(pending.take());
}

} // namespace
