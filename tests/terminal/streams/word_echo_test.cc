/*
 * Checks how shownWord makes control characters in a word visible under each Echo rule. Every row
 * gives one word with its expected form for showC0AndC1 and for showC0, and the test also requires
 * exact to return the word unchanged.
 */
#include "terminal/streams/word_echo.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminal::Echo;
using tests::PrintTo;

struct Case {
  const char *name;
  std::string word;
  std::string onTerminal; // Echo::showC0AndC1
  // Differs from onTerminal only where the word has C1 controls, which this rule passes through as
  // they are.
  std::string onConsole;  // Echo::showC0
};

class WordEcho : public testing::TestWithParam<Case> {};

TEST_P(WordEcho, ShowsWhatWouldDriveTheTerminal) {
  EXPECT_EQ(terminal::shownWord(GetParam().word, Echo::showC0AndC1), GetParam().onTerminal);
  EXPECT_EQ(terminal::shownWord(GetParam().word, Echo::showC0), GetParam().onConsole);
  EXPECT_EQ(terminal::shownWord(GetParam().word, Echo::exact), GetParam().word);
}

// A control is shown as its low seven bits with 0x40 flipped: 1b becomes ^[, 7f becomes ^?, and
// 9b, alone or as c2 9b, becomes M-^[. Bytes 80 to 9f inside a valid UTF-8 character stay, but in
// a broken one they count as C1: e2 82 before A gives e2, then M-^B. Literals are split before 2J
// and A because a hex escape would take in the next digit, and the word with a NUL needs its
// length of 4.
const Case cases[] = {
    {"plain_word", "red", "red", "red"},
    {"title_change", "\x1b]0;owned\x07", "^[]0;owned^G", "^[]0;owned^G"},
    {"clipboard_write", "\x1b]52;c;aGk=\x1b\\", "^[]52;c;aGk=^[\\", "^[]52;c;aGk=^[\\"},
    {"nul_and_unit_separator", std::string("a\0b\x1f", 4), "a^@b^_", "a^@b^_"},
    {"delete", "x\x7f", "x^?", "x^?"},
    {"c1_csi_in_utf8",
     "\xc2\x9b"
     "2J",
     "M-^[2J",
     "\xc2\x9b"
     "2J"},
    {"c1_edges_in_utf8", "\xc2\x80\xc2\x9f", "M-^@M-^_", "\xc2\x80\xc2\x9f"},
    {"c1_csi_as_a_byte",
     "\x9b"
     "2J",
     "M-^[2J",
     "\x9b"
     "2J"},
    {"no_break_space_is_no_control", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
    {"utf8_with_continuations_in_80_9f", "gr\xc3\xbcn\xe2\x82\xac\xf0\x9f\x92\x9b",
     "gr\xc3\xbcn\xe2\x82\xac\xf0\x9f\x92\x9b", "gr\xc3\xbcn\xe2\x82\xac\xf0\x9f\x92\x9b"},
    // U+D7FF, U+1FC0 (second byte at the top of its range) and U+10FFFF.
    {"last_valid_characters_of_their_ranges", "\xed\x9f\xbf\xe1\xbf\x80\xf4\x8f\xbf\xbf",
     "\xed\x9f\xbf\xe1\xbf\x80\xf4\x8f\xbf\xbf", "\xed\x9f\xbf\xe1\xbf\x80\xf4\x8f\xbf\xbf"},
    // U+07C0 and U+FF01, under the last two- and three-byte leads, end in a byte of 80-9F.
    {"last_leads_of_their_lengths", "\xdf\x80\xef\xbc\x81", "\xdf\x80\xef\xbc\x81", "\xdf\x80\xef\xbc\x81"},
    {"c1_bytes_after_a_lead_past_f4", "\xf5\x9b\x9b\x9b", "\xf5M-^[M-^[M-^[", "\xf5\x9b\x9b\x9b"},
    {"first_three_and_four_byte_characters", "\xe0\xa0\x80\xf1\x80\x80\x80", "\xe0\xa0\x80\xf1\x80\x80\x80",
     "\xe0\xa0\x80\xf1\x80\x80\x80"},
    {"third_byte_no_continuation",
     "\xe2\x82"
     "A",
     "\xe2M-^BA",
     "\xe2\x82"
     "A"},
    {"code_page_437_u_umlaut", "gr\x81n", "grM-^An", "gr\x81n"},
    {"cut_short_character_then_c1", "\xe2\x82", "\xe2M-^B", "\xe2\x82"},
    {"overlong_form_is_no_character", "\xe0\x9b\x80", "\xe0M-^[M-^@", "\xe0\x9b\x80"},
    {"surrogate_is_no_character", "\xed\xa0\x80", "\xed\xa0M-^@", "\xed\xa0\x80"},
    {"lead_at_the_end", "ab\xc2", "ab\xc2", "ab\xc2"},
};

INSTANTIATE_TEST_SUITE_P(Table, WordEcho, testing::ValuesIn(cases), CaseName());

} // namespace
