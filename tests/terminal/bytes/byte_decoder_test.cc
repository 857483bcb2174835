/*
 * Checks which key presses the byte decoder makes of a terminal's bytes and of the pauses between
 * them. A table row holds pieces of input, each with the milliseconds that pass before it, and the
 * keys expected; keysOf plays the pieces on a Timeline and calls decodeKey until the input fails.
 * Input that is no key leaves no trace in the result, so such rows end with a plain letter whose
 * key shows that decoding went on at the right byte. The remaining tests drive the decoder
 * directly for its time limits, or compute sequences from runs of consecutive codes.
 */
#include "terminal/bytes/byte_decoder.h"

#include "named_cases.h"
#include "terminal/bytes/timeline.h"
#include "terminal/keys/key_notation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace key_notation;
using terminal::Key;
using terminal::bytes::Arrival;
using terminal::bytes::TimeLimit;
using tests::PrintTo;

// Decodes one key press from nextByte(timeLimit), which blocks for at most
// that long and reads a single byte, so that what follows stays queued. The
// events that are no key press are skipped. Empty if the source fails.
template <typename Source> std::optional<Key> decodeKey(Source &&nextByte) {
  // One decoder serves one key. Nothing is lost between calls, because bytes are taken one at a
  // time and whatever follows the key is still in the source for the next decoder.
  terminal::bytes::ByteDecoder decoder;
  for (;;) {
    // The limit is asked for again before each read, as it changes with the bytes fed so far: none
    // while idle, the Esc delay inside a sequence, the longer string pause inside a string or
    // paste.
    const Arrival arrival = nextByte(decoder.timeLimit());
    std::optional<terminal::bytes::Event> event;
    switch (arrival.kind) {
    case Arrival::Kind::byte: event = decoder.feed(arrival.byte); break;
    // A time out can complete a key, as for a lone Esc or for ESC [ read as Alt+[. It can also
    // just drop a sequence cut short, and then the loop goes on with the same decoder, idle again.
    case Arrival::Kind::timedOut: event = decoder.timedOut(); break;
    // A sequence still pending is given up here. For a lone Esc at the end of the input to count,
    // the source has to report the time out before it reports the failure.
    case Arrival::Kind::failed: return std::nullopt;
    }
    // An event without a key, such as a mouse report or a key release, does not end the loop.
    if (event && event->key) {
      return event->key;
    }
  }
}

// Every key the waits would report, one wait after another.
std::vector<Key> keysOf(const std::vector<Piece> &pieces) {
  // The timeline is shared by the successive calls of decodeKey, so bytes and pauses left after
  // one key are met by the next call. An input that holds no key gives an empty list.
  Timeline timeline(pieces);
  std::vector<Key> keys;
  while (const auto key = decodeKey([&](TimeLimit timeLimit) { return timeline.readByte(timeLimit); })) {
    keys.push_back(*key);
  }
  return keys;
}

struct Case {
  // Becomes the test's name through CaseName, so it must be unique within its table and hold
  // nothing but letters, digits and underscores, as GoogleTest demands.
  const char *name;
  // A piece is a pause in milliseconds and then bytes that arrive together. {{0, "\x1b"}, {26,
  // "a"}} is an Esc at once and an a 26 ms later.
  std::vector<Piece> pieces;
  // The keys in the order pressed, modifiers included. Input that should be skipped has no entry
  // here, so a key reported by mistake fails the row.
  std::vector<Key> keys;
};

class KeyDecoding : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, ReportsTheKeysPressed) { EXPECT_EQ(keysOf(GetParam().pieces), GetParam().keys); }

// Characters: ASCII, UTF-8 (valid, overlong, cut short) and the bytes no
// character starts with, taken as Latin-1.
const Case characters[] = {
    {"plain_letter", {{0, "a"}}, {ch('a')}},
    {"ctrl_c_is_a_key", {{0, "\x03"}}, {ch(3)}},
    {"enter_and_letters_each_a_key", {{0, "1\n"}}, {ch('1'), ch('\n')}},
    {"utf8_two_bytes", {{0, "\xC3\xA9"}}, {ch(0xE9)}},
    {"utf8_three_bytes", {{0, "\xE2\x82\xAC"}}, {ch(0x20AC)}},
    {"utf8_four_bytes_split", {{0, "\xF0\x9F"}, {5, "\x98\x80"}}, {ch(0x1F600)}},
    {"utf8_overlong", {{0, "\xE0\x80\x80"}}, {ch(0xFFFD)}},
    {"utf8_surrogate", {{0, "\xED\xA0\x80"}}, {ch(0xFFFD)}},
    {"utf8_cut_by_ascii", {{0, "\xC3"}, {0, "a"}}, {ch('a')}},
    {"utf8_lead_alone_is_latin1", {{0, "\xE9"}, {100, "x"}}, {ch(0xE9), ch('x')}},
    {"stray_continuation_is_latin1", {{0, "\x80"}}, {ch(0x80)}},
    {"utf8_smallest_of_each_length",
     {{0, "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80"}},
     {ch(0x80), ch(0x800), ch(0x10000)}},
    {"utf8_largest_two_and_three_byte_leads", {{0, "\xDF\xBF\xEF\xBC\xA1"}}, {ch(0x7FF), ch(0xFF21)}},
    {"utf8_largest_and_past_it", {{0, "\xF4\x8F\xBF\xBF\xF4\x90\x80\x80"}}, {ch(0x10FFFF), ch(0xFFFD)}},
    {"utf8_overlong_two_byte_leads_are_latin1", {{0, "\xC0\xC1"}}, {ch(0xC0), ch(0xC1)}},
    {"utf8_leads_past_f4_are_latin1", {{0, "\xF5\xFF"}}, {ch(0xF5), ch(0xFF)}},
};

// An invalid sequence of full length gives one U+FFFD, not one for each byte: F4 90 80 80 would be
// 0x110000, just past the last code point. A lead byte on its own is Latin-1 only if the delay
// passes after it; when an ASCII byte cuts it, as in C3 then a, the lead is dropped and the a
// alone is reported. The split row joins F0 9F 98 80 across 5 ms: 0x1F shifted by 12 bits plus
// 0x18 shifted by 6 is 0x1F600.
INSTANTIATE_TEST_SUITE_P(Characters, KeyDecoding, testing::ValuesIn(characters), CaseName());

// Esc alone, and Esc before a key as Alt: within the Esc delay or not.
const Case escAndAlt[] = {
    {"lone_esc", {{0, "\x1b"}}, {ch(27)}},
    {"esc_then_key_at_24ms_is_alt", {{0, "\x1b"}, {24, "a"}}, {ch('a', alt)}},
    {"esc_then_key_at_26ms_is_two_keys", {{0, "\x1b"}, {26, "a"}}, {ch(27), ch('a')}},
    {"alt_utf8", {{0, "\x1b\xC3\xA9"}}, {ch(0xE9, alt)}},
    {"alt_wide_character", {{0, "\x1b\xE2\x82\xAC"}}, {ch(0x20AC, alt)}},
    {"alt_esc", {{0, "\x1b\x1b"}}, {ch(27, alt)}},
    {"esc_bracket_alone_is_alt_bracket", {{0, "\x1b["}}, {ch('[', alt)}},
    {"esc_o_alone_is_alt_o", {{0, "\x1bO"}}, {ch('O', alt)}},
    {"esc_prefixed_up_is_alt_up", {{0, "\x1b\x1b[A"}}, {key(up, alt)}},
    {"alt_with_a_character_cut_short_leaves_no_alt", {{0, "\x1b\xC3"}, {0, "a"}}, {ch('a')}},
};

// The rows at 24 and 26 ms hold the Esc delay between them, so a change of escDelay past either
// figure fails one of them. ESC [ and ESC O open longer sequences and become Alt with that
// character only once the delay passes with nothing more. When a byte cuts an Alt character short,
// the Alt goes with it and does not pass to the next key.
INSTANTIATE_TEST_SUITE_P(EscAndAlt, KeyDecoding, testing::ValuesIn(escAndAlt), CaseName());

// ESC [ letter: the cursor keys, Home, End, keypad 5, back-tab, F1-F4, with
// the modifier as ESC [ 1 ; m letter or, in the older form, ESC [ m letter.
const Case csiLetters[] = {
    {"up", {{0, "\x1b[A"}}, {key(up)}},
    {"up_split_across_reads", {{0, "\x1b["}, {10, "A"}}, {key(up)}},
    {"up_then_typed_letter", {{0, "\x1b[A"}, {0, "B"}}, {key(up), ch('B')}},
    {"down_right_left", {{0, "\x1b[B\x1b[C\x1b[D"}}, {key(down), key(right), key(left)}},
    {"shift_up", {{0, "\x1b[1;2A"}}, {key(up, shift)}},
    {"alt_up", {{0, "\x1b[1;3A"}}, {key(up, alt)}},
    {"ctrl_up", {{0, "\x1b[1;5A"}}, {key(up, ctrl)}},
    {"ctrl_alt_up", {{0, "\x1b[1;7A"}}, {key(up, ctrl | alt)}},
    {"meta_counts_as_alt", {{0, "\x1b[1;9A"}}, {key(up, alt)}},
    {"home_forms", {{0, "\x1b[H\x1b[1~\x1b[7~\x1bOH"}}, {key(home), key(home), key(home), key(home)}},
    {"end_forms", {{0, "\x1b[F\x1b[4~\x1b[8~\x1bOF"}}, {key(end), key(end), key(end), key(end)}},
    {"keypad_5", {{0, "\x1b[E\x1b[G"}}, {key(begin), key(begin)}},
    {"shift_tab", {{0, "\x1b[Z"}}, {key(backTab)}},
    {"shift_f1_csi", {{0, "\x1b[1;2P"}}, {key(f1, shift)}},
    {"lone_modifier_cursor_and_home_end",
     {{0, "\x1b[2D\x1b[5A\x1b[3H\x1b[5F"}},
     {key(left, shift), key(up, ctrl), key(home, alt), key(end, ctrl)}},
    {"lone_number_past_the_modifiers_is_no_key", {{0, "\x1b[17A\x1b[40C"}, {0, "x"}}, {ch('x')}},
    {"lone_number_on_f1_to_f4_is_no_key", {{0, "\x1b[2P\x1b[5R"}, {0, "x"}}, {ch('x')}},
    {"ctrl_f3_looks_like_a_cursor_report_at_row_1", {{0, "\x1b[1;5R"}}, {key(f3, ctrl)}},
    {"an_empty_first_field_is_1", {{0, "\x1b[;5A"}}, {key(up, ctrl)}},
    {"a_third_field_on_a_letter_is_no_key", {{0, "\x1b[1;5;1A"}, {0, "x"}}, {ch('x')}},
    {"ctrl_and_alt_with_esc_prefix_back_tab",
     {{0, "\x1b\x1b[Z\x1b[1;5Z"}},
     {key(backTab, alt), key(backTab, ctrl)}},
    {"old_xterm_modifier_alone_up_to_16",
     {{0, "\x1b[2A\x1b[8B\x1b[9C\x1b[16D\x1b[17A"}, {0, "x"}},
     {key(up, shift), key(down, shift | alt | ctrl), key(right, alt), key(left, shift | alt | ctrl),
      ch('x')}},
};

// The modifier field is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 7 is 6 + 1, Alt
// and Ctrl, and 9 is Meta, reported as Alt. A lone number is read as a modifier up to 16, where 15
// sets the four bits; 17 makes the sequence no key. The lone form is not taken for F1 to F4. ESC [
// 1;5R has the shape of a cursor position report, and is taken as Ctrl+F3 because its first field
// is 1; the report 12;40R in a later table is skipped.
INSTANTIATE_TEST_SUITE_P(CsiLetters, KeyDecoding, testing::ValuesIn(csiLetters), CaseName());

// ESC O letter: the cursor keys and F1-F4 of an application mode, and the
// keypad's characters.
const Case ss3[] = {
    {"ss3_up", {{0, "\x1bOA"}}, {key(up)}},
    {"ss3_ctrl_up", {{0, "\x1bO5A"}}, {key(up, ctrl)}},
    {"f1_to_f4_ss3", {{0, "\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {key(f1), key(f2), key(f3), key(f4)}},
    {"keypad_application_digits", {{0, "\x1bOp\x1bOy\x1bOM"}}, {ch('0'), ch('9'), ch('\r')}},
    {"keypad_application_operators", {{0, "\x1bOj\x1bOk\x1bOo"}}, {ch('*'), ch('+'), ch('/')}},
    {"ss3_with_one_and_a_modifier", {{0, "\x1bO1;5A"}}, {key(up, ctrl)}},
    {"ss3_modifier_with_a_zero", {{0, "\x1bO10A"}}, {key(up, shift | alt)}},
    {"ss3_meta_modifier", {{0, "\x1bO9P"}}, {key(f1, alt)}},
    {"unknown_ss3_final_dropped", {{0, "\x1bOz"}, {0, "x"}}, {ch('x')}},
    // ':' is no digit of a modifier: it ends the broken sequence, and the A after it is typed.
    {"ss3_stray_colon_is_no_modifier", {{0, "\x1bO:A"}}, {ch('A')}},
    {"ss3_digits_cut_by_the_delay_are_no_key",
     {{0, "\x1bO5"}, {100, "x"}, {0, "\x1bO1;"}, {100, "y"}},
     {ch('x'), ch('y')}},
};

// The digits before the letter follow the same sum as in the ESC [ forms: 10 is 9 + 1, Meta and
// Shift, reported as Alt and Shift. It takes both digits to get there, so a reader that stopped at
// one would fail ss3_modifier_with_a_zero. Once a digit has come, a pause drops the whole
// sequence; it does not fall back to Alt+O as a bare ESC O does.
INSTANTIATE_TEST_SUITE_P(Ss3, KeyDecoding, testing::ValuesIn(ss3), CaseName());

// ESC [ n ~ and ESC [ n ; m ~: the VT220's numbered keys.
const Case vt220Numbers[] = {
    {"insert_delete_pages",
     {{0, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
     {key(insert), key(del), key(pageUp), key(pageDown)}},
    {"ctrl_delete", {{0, "\x1b[3;5~"}}, {key(del, ctrl)}},
    {"f5_f10_f12", {{0, "\x1b[15~\x1b[21~\x1b[24~"}}, {key(f5), key(f10), key(f12)}},
    {"shift_f5_modifier_and_vt220", {{0, "\x1b[15;2~\x1b[28~"}}, {key(f5, shift), key(f5, shift)}},
    {"alt_f12", {{0, "\x1b[24;3~"}}, {key(f12, alt)}},
    {"vt220_shift_f6_and_f10", {{0, "\x1b[29~\x1b[34~"}}, {key(f6, shift), key(f10, shift)}},
    {"every_vt220_number_a_key",
     {{0, "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"
          "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~"
          "\x1b[32~\x1b[33~\x1b[34~"}},
     {key(home),      key(insert),    key(del),       key(end),       key(pageUp),    key(pageDown),
      key(home),      key(end),       key(f1),        key(f2),        key(f3),        key(f4),
      key(f5),        key(f6),        key(f7),        key(f8),        key(f9),        key(f10),
      key(f11),       key(f12),       key(f3, shift), key(f4, shift), key(f5, shift), key(f6, shift),
      key(f7, shift), key(f8, shift), key(f9, shift), key(f10, shift)}},
    {"numbers_between_the_vt220_keys_are_none",
     {{0, "\x1b[0~\x1b[9~\x1b[10~\x1b[16~\x1b[22~\x1b[27~\x1b[30~\x1b[35~"}, {0, "x"}},
     {ch('x')}},
    {"a_third_field_of_a_vt220_key_changes_nothing", {{0, "\x1b[3;5;1~"}}, {key(del, ctrl)}},
    {"kitty_f3_form", {{0, "\x1b[13~\x1b[13;5~"}}, {key(f3), key(f3, ctrl)}},
    {"f7_in_every_form",
     {{0, "\x1b[18~\x1b[18;5~\x1b[18^\x1b[18$\x1b[18@\x1b[57370u\x1b[57370;3u"}},
     {key(f7), key(f7, ctrl), key(f7, ctrl), key(f7, shift), key(f7, ctrl | shift), key(f7), key(f7, alt)}},
};

// The numbers are not one run: 16, 22, 27 and 30 lie between keys and must stay without one, so a
// key cannot be computed from its number by a single subtraction. From 25 to 34, again with holes,
// they are F3 to F10 with Shift already in the number. The last row reaches F7 by its VT220 number
// 18, by rxvt's endings and by kitty's 57370, which is 57364 for F1 plus 6; all of these have to
// agree.
INSTANTIATE_TEST_SUITE_P(Vt220Numbers, KeyDecoding, testing::ValuesIn(vt220Numbers), CaseName());

// rxvt's forms: ESC [ n $ ^ @ for Shift, Ctrl, both; ESC [ a-d and ESC O a-d.
const Case rxvt[] = {
    {"rxvt_ctrl_shift_dollar_forms",
     {{0, "\x1b[3^\x1b[5$\x1b[2@"}},
     {key(del, ctrl), key(pageUp, shift), key(insert, ctrl | shift)}},
    {"rxvt_shift_cursor", {{0, "\x1b[a"}}, {key(up, shift)}},
    {"rxvt_ctrl_cursor", {{0, "\x1bOa"}}, {key(up, ctrl)}},
    {"rxvt_shift_end", {{0, "\x1b[8$"}}, {key(end, shift)}},
};

// For the lower-case letters the introducer decides the modifier: ESC [ a is Shift+Up, ESC O a is
// Ctrl+Up. The dollar sign is normally an intermediate byte with a final byte still to come, yet
// ESC [ 5 $ is complete as it stands. The mode report ESC [ 4;1$y in a later table must still be
// read through to its y, or the y would be typed.
INSTANTIATE_TEST_SUITE_P(Rxvt, KeyDecoding, testing::ValuesIn(rxvt), CaseName());

// The Linux console's F1-F5, ESC [ [ A-E.
const Case linuxConsole[] = {
    {"linux_console_f1_f5", {{0, "\x1b[[A\x1b[[E"}}, {key(f1), key(f5)}},
    {"linux_console_past_f5_dropped", {{0, "\x1b[[F"}, {0, "x"}}, {ch('x')}},
    {"space_ends_a_broken_sequence_too", {{0, "\x1b[[ "}, {0, "x"}}, {ch('x')}},
};

// The second bracket does not end the sequence; one more byte belongs to it. If it did end there,
// the A of F1 would come out as a typed letter. A byte outside A to E is swallowed with the
// sequence, a space included, and the x after it is the first key.
INSTANTIATE_TEST_SUITE_P(LinuxConsole, KeyDecoding, testing::ValuesIn(linuxConsole), CaseName());

// PuTTY's VT100+ keyboard: F5-F12 as ESC O T to ESC O [.
const Case vt100Plus[] = {
    {"vt100_plus_f5_to_f12",
     {{0, "\x1bOT\x1bOU\x1bOV\x1bOW\x1bOX\x1bOY\x1bOZ\x1bO["}},
     {key(f5), key(f6), key(f7), key(f8), key(f9), key(f10), key(f11), key(f12)}},
    {"vt100_plus_with_alt", {{0, "\x1b\x1bOX"}}, {key(f9, alt)}},
};

// T to Z and then the bracket are eight consecutive ASCII codes, 0x54 to 0x5B, for F5 to F12. The
// bracket in ESC O [ is therefore a final byte and must not open a new sequence, unlike the one
// right after an Esc.
INSTANTIATE_TEST_SUITE_P(Vt100Plus, KeyDecoding, testing::ValuesIn(vt100Plus), CaseName());

// PuTTY's SCO keyboard: ESC [ letter with no number.
const Case sco[] = {
    {"sco_f2_f8_to_f12_and_insert",
     {{0, "\x1b[N\x1b[T\x1b[U\x1b[V\x1b[W\x1b[X\x1b[L"}},
     {key(f2), key(f8), key(f9), key(f10), key(f11), key(f12), key(insert)}},
    {"sco_f1_is_esc_bracket_m_alone", {{0, "\x1b[M"}, {100, "x"}}, {key(f1), ch('x')}},
    {"sco_f1_with_alt", {{0, "\x1b\x1b[M"}, {100, "x"}}, {key(f1, alt), ch('x')}},
    {"x10_mouse_cut_short_is_no_f1", {{0, "\x1b[M "}, {100, "x"}}, {ch('x')}},
    {"sco_shift_f1_f7_to_f12",
     {{0, "\x1b[Y\x1b[e\x1b[f\x1b[g\x1b[h\x1b[i\x1b[j"}},
     {key(f1, shift), key(f7, shift), key(f8, shift), key(f9, shift), key(f10, shift), key(f11, shift),
      key(f12, shift)}},
    // Letters that are other keys' stay theirs: still keys, but O is focus-out.
    {"sco_letters_of_other_keys",
     {{0, "\x1b[Z\x1b[a\x1b[P\x1b[O\x1b[I"}, {0, "x"}},
     {key(backTab), key(up, shift), key(f1), ch('x')}},
    {"sco_letters_with_a_number_are_no_key", {{0, "\x1b[2L\x1b[1;5X\x1b[3Y"}, {0, "x"}}, {ch('x')}},
};

// ESC [ M is F1 here but also the start of an X10 mouse report, which has three more bytes.
// Nothing but the delay can tell them apart, hence the 100 ms before the x: with no pause the x
// would be taken as part of a report. Once one report byte has come, as the space in
// x10_mouse_cut_short_is_no_f1, a pause drops it all and F1 is no longer possible. A number before
// one of these letters makes the sequence no key.
INSTANTIATE_TEST_SUITE_P(Sco, KeyDecoding, testing::ValuesIn(sco), CaseName());

// Sun's consoles and xterm's Sun function-key mode: ESC [ n z, with xterm's
// modifier as ESC [ n ; m z.
const Case sun[] = {
    {"sun_f1_to_f12",
     {{0, "\x1b[224z\x1b[225z\x1b[226z\x1b[227z\x1b[228z\x1b[229z\x1b[230z\x1b[231z\x1b[232z\x1b[233z"
          "\x1b[234z\x1b[235z"}},
     {key(f1), key(f2), key(f3), key(f4), key(f5), key(f6), key(f7), key(f8), key(f9), key(f10), key(f11),
      key(f12)}},
    {"xterm_sun_f11_f12", {{0, "\x1b[192z\x1b[193z"}}, {key(f11), key(f12)}},
    {"sun_editing_keys",
     {{0, "\x1b[214z\x1b[216z\x1b[220z\x1b[222z\x1b[247z\x1b[2z\x1b[3z"}},
     {key(home), key(pageUp), key(end), key(pageDown), key(insert), key(insert), key(del)}},
    {"sun_type_4_cursor_keys",
     {{0, "\x1b[215z\x1b[217z\x1b[219z\x1b[221z"}},
     {key(up), key(left), key(right), key(down)}},
    {"sun_with_xterms_modifier",
     {{0, "\x1b[224;5z\x1b[215;2z\x1b[3;3z\x1b[193;6z"}},
     {key(f1, ctrl), key(up, shift), key(del, alt), key(f12, ctrl | shift)}},
    {"sun_with_alt_by_esc_prefix", {{0, "\x1b\x1b[224z\x1b\x1b[2z"}}, {key(f1, alt), key(insert, alt)}},
    {"sun_split_across_reads", {{0, "\x1b[22"}, {10, "4"}, {10, "z"}}, {key(f1)}},
    {"sun_numbers_of_no_key",
     {{0, "\x1bz\x1b[z\x1b[0z\x1b[1z\x1b[4z\x1b[191z\x1b[194z\x1b[213z\x1b[218z\x1b[223z\x1b[236z"
          "\x1b[246z\x1b[248z"},
      {0, "x"}},
     {ch('z', alt), ch('x')}},
    {"sun_with_a_third_field_marker_or_release_is_no_key",
     {{0, "\x1b[224;5;1z\x1b[>224z\x1b[?2z\x1b[224;1:3z"}, {0, "x"}},
     {ch('x')}},
};

// F1 to F12 run from 224 to 235, while 192 and 193 are a second pair for F11 and F12. The numbers
// on both sides of these runs are listed as no key, so that a range check off by one shows up.
// Modifiers follow the sum of the cursor keys: 193;6 is 5 + 1, Ctrl and Shift with F12. ESC z
// without a bracket is not of this family and stays Alt+z.
INSTANTIATE_TEST_SUITE_P(Sun, KeyDecoding, testing::ValuesIn(sun), CaseName());

// AIX's aixterm and console: ESC [ n q, the number in three digits, with no
// modifier field.
const Case aix[] = {
    {"aix_f1_to_f12",
     {{0, "\x1b[001q\x1b[002q\x1b[003q\x1b[004q\x1b[005q\x1b[006q\x1b[007q\x1b[008q\x1b[009q\x1b[010q"
          "\x1b[011q\x1b[012q"}},
     {key(f1), key(f2), key(f3), key(f4), key(f5), key(f6), key(f7), key(f8), key(f9), key(f10), key(f11),
      key(f12)}},
    {"aix_numbers_without_their_zeros", {{0, "\x1b[1q\x1b[12q"}}, {key(f1), key(f12)}},
    {"aix_editing_keys",
     {{0, "\x1b[139q\x1b[146q\x1b[150q\x1b[154q"}},
     {key(insert), key(end), key(pageUp), key(pageDown)}},
    {"older_aix_pages", {{0, "\x1b[159q\x1b[153q"}}, {key(pageUp), key(pageDown)}},
    {"aix_with_alt_by_esc_prefix", {{0, "\x1b\x1b[001q"}}, {key(f1, alt)}},
    {"aix_numbers_of_no_key",
     {{0, "\x1b[q\x1b[000q\x1b[013q\x1b[138q\x1b[140q\x1b[145q\x1b[147q\x1b[149q\x1b[151q\x1b[152q"
          "\x1b[155q\x1b[158q\x1b[160q"},
      {0, "x"}},
     {ch('x')}},
    {"aix_with_a_modifier_is_no_key", {{0, "\x1b[001;5q\x1b[139;2q\x1b[;q"}, {0, "x"}}, {ch('x')}},
    // The cursor style and XTVERSION requests end in q too.
    {"q_with_an_intermediate_or_marker_is_no_key", {{0, "\x1b[1 q\x1b[>1q"}, {0, "x"}}, {ch('x')}},
};

// The field is read as a number, so 001 and 1 are the same key, and an empty field or 000 is none.
// Unlike the z forms, a second field makes the sequence no key, even when it would be a valid
// modifier. The numbers next to each editing key are checked too, since those keys lie apart from
// one another.
INSTANTIATE_TEST_SUITE_P(Aix, KeyDecoding, testing::ValuesIn(aix), CaseName());

// The GNU Hurd console's Insert, ESC [ @ with no number; after a number '@'
// stays rxvt's Ctrl+Shift.
const Case hurd[] = {
    {"hurd_insert", {{0, "\x1b[@"}}, {key(insert)}},
    {"hurd_insert_split_across_reads", {{0, "\x1b["}, {10, "@"}}, {key(insert)}},
    {"hurd_insert_with_alt_by_esc_prefix", {{0, "\x1b\x1b[@"}}, {key(insert, alt)}},
    {"rxvt_ctrl_shift_after_a_number_stays",
     {{0, "\x1b[2@\x1b[3@\x1b[5@"}},
     {key(insert, ctrl | shift), key(del, ctrl | shift), key(pageUp, ctrl | shift)}},
    {"at_after_an_empty_number_or_a_marker_is_no_key", {{0, "\x1b[;@\x1b[0@\x1b[?@"}, {0, "x"}}, {ch('x')}},
};

// The decoder has to tell a missing number from a zero or an empty field: ESC [ @ is Insert, while
// ESC [ 0@ and ESC [ ;@ are nothing. Treating a missing number as 0 would merge the two.
INSTANTIATE_TEST_SUITE_P(Hurd, KeyDecoding, testing::ValuesIn(hurd), CaseName());

// Keys as kitty's keyboard protocol reports them, ESC [ code:shifted ; m:e u
// (also xterm's formatOtherKeys, ESC [ code ; m u).
const Case kittyReports[] = {
    {"esc", {{0, "\x1b[27u"}}, {ch(27)}},
    {"ctrl_c", {{0, "\x1b[99;5u"}}, {ch(3)}},
    {"ctrl_shift_c", {{0, "\x1b[99;6u"}}, {ch(3)}},
    {"ctrl_specials", {{0, "\x1b[32;5u\x1b[91;5u\x1b[47;5u\x1b[50;5u"}}, {ch(0), ch(27), ch(31), ch(0)}},
    {"a_control_character_by_its_code", {{0, "\x1b[1u"}}, {ch(1)}},
    {"the_shifted_code_is_taken_as_sent", {{0, "\x1b[97:1;2u"}}, {ch(1)}},
    {"ctrl_backtick_and_ctrl_at", {{0, "\x1b[96;5u\x1b[64;5u\x1b[122;5u"}}, {ch(0), ch(0), ch(26)}},
    {"alt_x", {{0, "\x1b[120;3u"}}, {ch('x', alt)}},
    {"ctrl_alt_c", {{0, "\x1b[99;7u"}}, {ch(3, alt)}},
    {"alt_esc", {{0, "\x1b[27;3u"}}, {ch(27, alt)}},
    {"enter_tab_backspace", {{0, "\x1b[13u\x1b[9u\x1b[127u"}}, {ch(13), ch(9), ch(127)}},
    {"shift_tab", {{0, "\x1b[9;2u"}}, {key(backTab, shift)}},
    {"ctrl_shift_tab_and_alt_shift_tab_are_back_tab",
     {{0, "\x1b[9;6u\x1b[9;4u\x1b[27;6;9~\x1b[27;4;9~"}},
     {key(backTab, ctrl | shift), key(backTab, alt | shift), key(backTab, ctrl | shift),
      key(backTab, alt | shift)}},
    {"shifted_code_out_of_range_or_a_surrogate_ignored",
     {{0, "\x1b[97:1114112;2u\x1b[97:55296;2u\x1b[97:0;2u"}},
     {ch('A'), ch('A'), ch('A')}},
    {"shift_letter_takes_shifted_code", {{0, "\x1b[49:33;2u\x1b[97:65;2u"}}, {ch('!'), ch('A')}},
    {"shift_letter_without_shifted_code", {{0, "\x1b[97;2u\x1b[122;2u"}}, {ch('A'), ch('Z')}},
    // Only a to z have a capital of their own; ` is one below a.
    {"shift_with_a_character_below_a_is_that_character",
     {{0, "\x1b[96;2u\x1b[27;2;96~\x1b[64;2u"}},
     {ch('`'), ch('`'), ch('@')}},
    {"text_field_and_base_layout_key", {{0, "\x1b[1089::99;1;1089u"}}, {ch(1089)}},
    {"sub_fields_past_the_third_are_ignored", {{0, "\x1b[97:65:97:98:99;2:1:5u"}}, {ch('A')}},
    {"caps_and_num_lock_change_nothing",
     {{0, "\x1b[99;69u\x1b[97;129u\x1b[1;193A"}},
     {ch(3), ch('a'), key(up)}},
    {"repeat_is_a_press", {{0, "\x1b[97;1:2u\x1b[1;5:2A\x1b[15;1:2~"}}, {ch('a'), key(up, ctrl), key(f5)}},
    {"press_with_explicit_event", {{0, "\x1b[97;1:1u"}}, {ch('a')}},
    {"releases_skipped", {{0, "\x1b[97;1:3u\x1b[1;5:3A\x1b[15;1:3~\x1b[27;1:3u"}, {0, "x"}}, {ch('x')}},
    {"modifier_and_lock_keys_alone_skipped",
     {{0, "\x1b[57441;2u\x1b[57442;5u\x1b[57443;3u\x1b[57444;9u\x1b[57452u\x1b[57358u\x1b[57360u\x1b[57363u"},
      {0, "x"}},
     {ch('x')}},
    {"media_keys_skipped", {{0, "\x1b[57428u\x1b[57440u\x1b[57454u"}, {0, "x"}}, {ch('x')}},
    {"keypad_characters",
     {{0, "\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57414u\x1b[57416u"}},
     {ch('0'), ch('9'), ch('.'), ch('\r'), ch(',')}},
    {"keypad_navigation",
     {{0, "\x1b[57417u\x1b[57419u\x1b[57424u\x1b[57425u\x1b[57426u\x1b[57427u"}},
     {key(left), key(up), key(end), key(insert), key(del), key(begin)}},
    {"kitty_numbers_for_esc_enter_tab_backspace",
     {{0, "\x1b[57344u\x1b[57345u\x1b[57346u\x1b[57347u"}},
     {ch(27), ch('\r'), ch('\t'), ch(127)}},
    {"ctrl_underscore", {{0, "\x1b[95;5u"}}, {ch(0x1F)}},
    {"ctrl_8_and_ctrl_question_mark_are_delete", {{0, "\x1b[56;5u\x1b[63;5u"}}, {ch(127), ch(127)}},
    // 9999 is Alt, Ctrl and Meta with high bits: no Shift. Larger numbers count as 9999.
    {"modifiers_at_and_past_saturation",
     {{0, "\x1b[1;9999A\x1b[1;99999A\x1b[9;9999u\x1b[9;99999u"}},
     {key(up, ctrl | alt), key(up, ctrl | alt), ch('\t', alt), ch('\t', alt)}},
    {"kitty_numbers_for_classic_keys",
     {{0, "\x1b[57344u\x1b[57349u\x1b[57352;5u\x1b[57364u"}},
     {ch(27), key(del), key(up, ctrl), key(f1)}},
    {"f13_is_shift_f1_f25_is_ctrl_f1",
     {{0, "\x1b[57376u\x1b[57387u\x1b[57388u\x1b[57398u"}},
     {key(f1, shift), key(f12, shift), key(f1, ctrl), key(f11, ctrl)}},
    {"the_last_code_point_is_a_character", {{0, "\x1b[1114111u"}}, {ch(0x10FFFF)}},
    {"ends_of_kittys_private_use_range",
     {{0, "\x1b[57343u\x1b[57344u\x1b[63743u\x1b[63744u"}},
     {ch(27), ch(0xF900)}},
    {"unicode_code_point", {{0, "\x1b[233u\x1b[128512u"}}, {ch(0xE9), ch(0x1F600)}},
    {"impossible_code_points_skipped", {{0, "\x1b[1114112u\x1b[55296u\x1b[0u\x1b[;5u"}, {0, "x"}}, {ch('x')}},
    {"split_report", {{0, "\x1b[9"}, {10, "9;"}, {10, "5u"}}, {ch(3)}},
    {"report_cut_by_pause", {{0, "\x1b[99;"}, {30, "x"}}, {ch('x')}},
    {"xterm_format_other_keys_csi_u", {{0, "\x1b[99;5u"}}, {ch(3)}},
};

// With Ctrl the character becomes its control code: c is 99, and its low five bits are 3. Some
// characters have codes of their own, such as 2 giving 0, / giving 31 and 8 giving 127. Lock bits
// are ignored: 69 is 68 + 1, Caps Lock 64 and Ctrl 4. A shifted code is used as sent unless it is
// 0, a surrogate or past 0x10FFFF; then a to z take their capital. Numbers in the private use
// range 57344 to 63743 are looked up as keys and never typed, so 57343, a surrogate, and 63743
// give nothing, while 63744 is a character.
INSTANTIATE_TEST_SUITE_P(KittyReports, KeyDecoding, testing::ValuesIn(kittyReports), CaseName());

// xterm's modifyOtherKeys, ESC [ 27 ; m ; code ~.
const Case modifyOtherKeys[] = {
    {"xterm_modify_other_keys",
     {{0, "\x1b[27;5;99~\x1b[27;3;120~\x1b[27;2;65~\x1b[27;5;13~"}},
     {ch(3), ch('x', alt), ch('A'), ch(13)}},
    {"ctrl_shift_question_mark_is_delete", {{0, "\x1b[27;6;63~"}}, {ch(127)}},
};

// The leading 27 is a fixed mark, and the modifier comes before the code, the reverse of the order
// in the u form. 27;5;99 is therefore Ctrl (4 + 1) with c, code 3. The 65 of the third entry is
// already the capital, so Shift changes nothing more. Without its other fields, ESC [ 27 ~ is no
// key, as the VT220 table checks.
INSTANTIATE_TEST_SUITE_P(ModifyOtherKeys, KeyDecoding, testing::ValuesIn(modifyOtherKeys), CaseName());

// Windows Terminal's win32-input-mode, ESC [ Vk ; Sc ; Uc ; Kd ; Cs ; Rc _:
// each key as its down and up records, read as the console's records are.
const Case win32InputMode[] = {
    {"win32_letter_ctrl_and_shift",
     {{0, "\x1b[65;30;97;1;0;1_\x1b[65;30;97;0;0;1_\x1b[17;29;0;1;8;1_\x1b[65;30;1;1;8;1_\x1b[65;30;1;0;8;1_"
          "\x1b[17;29;0;0;0;1_\x1b[16;42;0;1;16;1_\x1b[65;30;65;1;16;1_\x1b[65;30;65;0;16;1_\x1b[16;42;0;0;0;"
          "1_"}},
     {ch('a'), ch(1), ch('A')}},
    {"win32_altgr_q_types_at", {{0, "\x1b[81;16;64;1;9;1_\x1b[81;16;64;0;9;1_"}}, {ch('@')}},
    {"win32_arrow_f5_and_alt_x",
     {{0, "\x1b[38;72;0;1;256;1_\x1b[38;72;0;0;256;1_\x1b[116;63;0;1;0;1_\x1b[116;63;0;0;0;1_"
          "\x1b[18;56;0;1;2;1_\x1b[88;45;120;1;2;1_\x1b[88;45;120;0;2;1_\x1b[18;56;0;0;0;1_"}},
     {key(up), key(f5), ch('x', alt)}},
    {"win32_shift_alone_and_releases_are_none",
     {{0, "\x1b[16;42;0;1;16;1_\x1b[16;42;0;0;0;1_\x1b[20;58;0;1;128;1_\x1b[65;30;97;0;0;1_"}, {0, "z"}},
     {ch('z')}},
    {"win32_emoji_as_a_surrogate_pair",
     {{0, "\x1b[0;0;55357;1;0;1_\x1b[0;0;56832;1;0;1_\x1b[0;0;56832;0;0;1_"}},
     {ch(0x1F600)}},
    {"win32_record_split_across_reads", {{0, "\x1b[65;3"}, {5, "0;97;"}, {5, "1;0;1_"}}, {ch('a')}},
    {"win32_empty_fields_are_0_but_the_repeat_count",
     {{0, "\x1b[65;;97;1;;_\x1b[;;98;1;;_\x1b[65;30;99;;0;1_"}},
     {ch('a'), ch('b')}},
    // Virtual keys by number: 9 is Tab, 8 Backspace.
    {"win32_shift_tab_with_and_without_ctrl_is_back_tab",
     {{0, "\x1b[9;15;0;1;24;1_\x1b[9;15;9;1;16;1_"}},
     {key(backTab, ctrl | shift), key(backTab, shift)}},
    {"win32_shift_backspace_is_backspace", {{0, "\x1b[8;14;8;1;16;1_"}}, {ch(8)}},
    {"win32_repeated_key_is_one_press", {{0, "\x1b[65;30;97;1;0;3_"}}, {ch('a')}},
    {"win32_character_past_one_utf16_unit",
     {{0, "\x1b[65;30;65535;1;0;1_\x1b[65;30;70000;1;0;1_"}},
     {ch(0xFFFF), ch(0xFFFF)}},
};

// The fifth field is a sum of flags: right Alt 1, left Alt 2, left Ctrl 8, Shift 16. AltGr arrives
// as 9, right Alt with left Ctrl, and its character 64 must come out as a plain @ without Alt. The
// emoji comes as two records, 0xD83D and 0xDE00: 0x3D shifted by 10 bits, plus 0x200 and 0x10000,
// is 0x1F600. The first half makes no key, so the same decoder has to keep it until the second
// arrives. An empty key-down field is 0, a release, and a character above 65535 is held at 65535.
INSTANTIATE_TEST_SUITE_P(Win32InputMode, KeyDecoding, testing::ValuesIn(win32InputMode), CaseName());

// What ends no wait: reports, replies and mouse events, whole; sequences
// cut short or broken by a byte that has no place in them.
const Case reportsAndBrokenSequences[] = {
    {"focus_reports_skipped", {{0, "\x1b[I\x1b[O"}, {0, "x"}}, {ch('x')}},
    {"a_private_marker_makes_a_key_form_no_key", {{0, "\x1b[<A\x1b[=A\x1b[>A\x1b[?A"}, {0, "x"}}, {ch('x')}},
    {"a_slash_is_an_intermediate_byte", {{0, "\x1b[1/x"}, {0, "y"}}, {ch('y')}},
    {"sgr_mouse_skipped", {{0, "\x1b[<0;10;5M\x1b[<0;10;5m"}, {0, "x"}}, {ch('x')}},
    {"x10_mouse_skipped", {{0, "\x1b[M !!"}, {0, "x"}}, {ch('x')}},
    {"urxvt_mouse_skipped", {{0, "\x1b[32;10;5M"}, {0, "x"}}, {ch('x')}},
    {"cursor_report_skipped", {{0, "\x1b[12;40R"}, {0, "x"}}, {ch('x')}},
    {"unknown_complete_sequence_skipped", {{0, "\x1b[99~\x1b[5y\x1b[1;2;3;4;5;6A"}, {0, "x"}}, {ch('x')}},
    {"mode_report_without_marker_skipped", {{0, "\x1b[4;1$y"}, {0, "x"}}, {ch('x')}},
    {"intermediate_byte_is_no_key", {{0, "\x1b[1 A\x1b[2 q"}, {0, "x"}}, {ch('x')}},
    {"marker_after_the_parameters_is_no_key", {{0, "\x1b[1;5?A\x1b[1?A"}, {0, "x"}}, {ch('x')}},
    {"replies_with_markers_skipped",
     {{0, "\x1b[?1u\x1b[?62;22c\x1b[>1;4000;29c\x1b[?2004;2$y"}, {0, "x"}},
     {ch('x')}},
    {"huge_parameters_saturate", {{0, "\x1b[99999999999999999999;99999999999999A"}, {0, "x"}}, {ch('x')}},
    {"cut_sequence_dropped_at_delay", {{0, "\x1b[1;"}, {100, "x"}}, {ch('x')}},
    {"esc_restarts_a_sequence", {{0, "\x1b[1\x1b[B"}}, {key(down)}},
    {"control_key_breaks_a_sequence", {{0, "\x1b[1\x03"}}, {ch(3)}},
    {"delete_byte_breaks_a_sequence", {{0, "\x1b[1\x7f"}}, {ch(127)}},
    {"character_breaks_a_sequence", {{0, "\x1b[1\xC3\xA9"}}, {ch(0xE9)}},
};

// A sequence that is complete but unknown is swallowed up to its final byte; one that is broken
// gives up its bytes, and the byte that broke it is decoded afresh. So ESC [ 1 followed by byte 3
// is Ctrl+C, and followed by ESC [ B it is Down. A lost final byte would show as a typed letter
// before the x. The very long numbers must stop at a limit: if they wrapped round, they might land
// on a valid modifier and make a key.
INSTANTIATE_TEST_SUITE_P(ReportsAndBrokenSequences, KeyDecoding, testing::ValuesIn(reportsAndBrokenSequences),
                         CaseName());

// Its 200000 filler bytes show that length alone does not cut a string off. It must stay above the
// table below, which copies it: objects in one source file are initialized from top to bottom, and
// the table would otherwise copy a string not yet built.
const std::string longString = "\x1b]52;c;" + std::string(200000, 'A') + "\x07";

// Terminal strings (replies to queries) and bracketed pastes end no wait.
const Case stringsAndPastes[] = {
    {"osc_ended_by_bel", {{0, "\x1b]11;rgb:0000/0000/0000\x07"}, {0, "x"}}, {ch('x')}},
    {"osc_ended_by_st", {{0, "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"}, {0, "x"}}, {ch('x')}},
    {"dcs_apc_sos_pm",
     {{0, "\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1bXsos\x1b\\\x1b^pm\x1b\\"}, {0, "x"}},
     {ch('x')}},
    {"string_with_utf8_and_tabs", {{0, "\x1b]2;caf\xC3\xA9\tbar\x07"}, {0, "x"}}, {ch('x')}},
    {"string_with_spaces", {{0, "\x1bP>|WezTerm 20230712 x\x1b\\"}, {0, "y"}}, {ch('y')}},
    {"string_holding_line_breaks", {{0, "\x1bPa\rb\nc\x1b\\"}, {0, "x"}}, {ch('x')}},
    {"string_split_across_reads",
     {{0, "\x1b]11;rgb:"}, {100, "0000/00"}, {100, "\x1b"}, {100, "\\"}, {0, "x"}},
     {ch('x')}},
    {"long_string", {{0, longString}, {0, "x"}}, {ch('x')}},
    {"pause_within_bound_keeps_the_string", {{0, "\x1b]1"}, {499, "1;x\x07"}, {0, "y"}}, {ch('y')}},
    {"pause_past_bound_drops_it", {{0, "\x1b]1"}, {501, "z"}}, {ch('z')}},
    {"introducer_alone_is_alt",
     {{0, "\x1b]"}, {26, "x"}, {0, "\x1bP"}},
     {ch(']', alt), ch('x'), ch('P', alt)}},
    {"bel_ends_only_osc", {{0, "\x1bPabc\x07"}}, {ch(7)}},
    {"control_byte_cuts_a_string", {{0, "\x1b]11;rgb\x03"}}, {ch(3)}},
    {"control_byte_cutting_an_alt_string_has_no_alt", {{0, "\x1b\x1b]11;rgb\x03"}}, {ch(3)}},
    {"embedded_esc_starts_the_next_key", {{0, "\x1b]11;rgb\x1b[A"}}, {key(up)}},
    {"embedded_esc_esc_is_alt", {{0, "\x1bPab\x1b\x1b[A"}}, {key(up, alt)}},
    {"a_string_may_hold_a_backspace", {{0, "\x1b]2;a\bb\x07"}, {0, "x"}}, {ch('x')}},
    {"paste_skipped", {{0, "\x1b[200~1\r2 red\r\x1b[201~"}, {0, "x"}}, {ch('x')}},
    {"paste_starting_with_the_end_markers_tail", {{0, "\x1b[200~[201~x\x1b[201~"}, {0, "y"}}, {ch('y')}},
    {"paste_holding_the_end_markers_tail_after_text",
     {{0, "\x1b[200~a[201~b\x1b[201~"}, {0, "y"}},
     {ch('y')}},
    {"paste_holding_escapes", {{0, "\x1b[200~a\x1b[A\x1b[20\x1b\x1b[201\x1b[201~"}, {0, "x"}}, {ch('x')}},
    {"paste_split_across_reads", {{0, "\x1b[200~ab"}, {100, "cd\x1b[2"}, {100, "01~"}, {0, "x"}}, {ch('x')}},
    {"paste_cut_by_pause", {{0, "\x1b[200~ab"}, {501, "c"}}, {ch('c')}},
    // The first paste's end marker was cut one byte short: the next paste's ~ does not end it.
    {"paste_cut_by_a_pause_leaves_the_next_paste_whole",
     {{0, "\x1b[200~a\x1b[201"}, {501, "\x1b[200~~b\x1b[201~"}, {0, "x"}},
     {ch('x')}},
    {"paste_with_an_esc_right_before_its_end", {{0, "\x1b[200~a\x1b\x1b[201~"}, {0, "x"}}, {ch('x')}},
    {"stray_paste_end_skipped", {{0, "\x1b[201~"}, {0, "x"}}, {ch('x')}},
};

// The 499 and 501 ms rows hold the string pause between them. BEL ends an OSC string and is part
// of it, but in a DCS string it is a control byte that cuts the string and counts as a key, 7. An
// Esc inside a string ends it with a backslash and otherwise starts the next key. A paste goes on
// through line breaks and escapes until the whole marker ESC [ 201 ~ is seen: a second Esc has to
// restart the match, the tail without its Esc is text, and a match left half done by a pause must
// not carry over to the next paste.
INSTANTIATE_TEST_SUITE_P(StringsAndPastes, KeyDecoding, testing::ValuesIn(stringsAndPastes), CaseName());

struct Patience {
  const char *name;
  // Bytes that leave the decoder in the state to be tested. None of them may complete an event.
  std::string fed;
  // How long the decoder would then wait for the next byte; empty means without limit.
  TimeLimit timeLimit;
};

class DecoderPatience : public testing::TestWithParam<Patience> {};

TEST_P(DecoderPatience, AsksForTheRightTimeLimit) {
  terminal::bytes::ByteDecoder decoder;
  for (const char byte : GetParam().fed) {
    // An assertion and not an expectation, since after an event the decoder would be idle again
    // and the limit checked below would belong to another state.
    ASSERT_FALSE(decoder.feed(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(decoder.timeLimit(), GetParam().timeLimit);
}

// A string introducer still gets the short Esc delay, because ESC ] may yet turn out to be Alt+].
// The first byte of the string settles that, and from there the longer pause holds. It holds also
// after an Esc inside the string, whose backslash may arrive in a later read:
// string_split_across_reads puts 100 ms between the two.
const Patience patience[] = {
    {"idle", "", std::nullopt},
    {"after_esc", "\x1b", terminal::bytes::escDelay},
    {"in_a_sequence", "\x1b[1;5", terminal::bytes::escDelay},
    {"after_a_string_introducer", "\x1b]", terminal::bytes::escDelay},
    {"in_a_string", "\x1b]1", terminal::bytes::stringPause},
    {"at_a_string_terminator", "\x1bPx\x1b", terminal::bytes::stringPause},
    {"in_a_paste", "\x1b[200~abc", terminal::bytes::stringPause},
};

INSTANTIATE_TEST_SUITE_P(Table, DecoderPatience, testing::ValuesIn(patience), CaseName());

// A sequence with a final byte must be reported at that byte. Waiting for the delay instead would
// make each cursor key late, and the key tables alone would not show it, as they compare keys and
// not the time taken.
TEST(ByteDecoder, CompleteSequenceNeedsNoTimeOut) {
  terminal::bytes::ByteDecoder decoder;
  for (const char byte : std::string("\x1b[1;5")) {
    EXPECT_FALSE(decoder.feed(static_cast<unsigned char>(byte)));
    EXPECT_TRUE(decoder.midSequence());
  }
  // The event is read without a test that there is one; the sequence fed before it, ESC [ 1;5, is
  // complete with this A.
  EXPECT_EQ(decoder.feed('A')->key, key(up, ctrl));
  EXPECT_FALSE(decoder.midSequence());
}

TEST(ByteDecoder, IdleDecoderAsksForNoTimeLimit) {
  // Starts with a limit on purpose. An empty value at the end can then come from nowhere but the
  // call of the source.
  TimeLimit limitAsked = terminal::bytes::escDelay;
  // A plain q is a key at once, so the source is asked a single time and the limit kept is the one
  // of an idle decoder.
  const auto key = decodeKey([&](TimeLimit limit) {
    limitAsked = limit;
    return Arrival{Arrival::Kind::byte, 'q'};
  });
  EXPECT_EQ(key, ch('q'));
  EXPECT_EQ(limitAsked, std::nullopt);
}

// The keypad in application mode sends ESC O j to ESC O y for its run of
// characters, * + , - . / and the digits.
TEST(ApplicationKeypad, EachKeyTypesItsCharacter) {
  // The order is that of the codes sent, so it must not be sorted or grouped differently. Index 0
  // is j for *, index 6 is p for 0 and index 15 is y for 9.
  const std::string typed = "*+,-./0123456789";
  for (std::size_t at = 0; at < typed.size(); ++at) {
    // Computed from the position, so a row missing or swapped in the decoder's table fails with
    // the letter shown in the message.
    const char final = static_cast<char>('j' + at);
    EXPECT_EQ(keysOf({{0, std::string("\x1bO") + final}}), std::vector{ch(typed[at])}) << final;
  }
}

// kitty numbers its function and keypad keys in runs, so every row of the
// table can be checked against the run it belongs to.
std::vector<Key> kittyReport(int number) { return keysOf({{0, "\x1b[" + std::to_string(number) + "u"}}); }

TEST(KittyNumbers, FunctionKeysF1ToF35) {
  for (int function = 0; function < 35; ++function) {
    // The numbers above F12 stand for the first twelve keys with a modifier. F13, at index 12 and
    // number 57376, is Shift+F1; F25, at index 24 and number 57388, is Ctrl+F1; F35 at index 34
    // ends the run as Ctrl+F11.
    const terminal::Modifiers held = function < 12 ? terminal::Modifiers{} : function < 24 ? shift : ctrl;
    // Counts on from f1, so the enumerators f1 to f12 must stay consecutive and in this order.
    // Index 34 leaves 10 after division by 12, which is F11.
    const auto named = static_cast<terminal::SpecialKey>(static_cast<int>(f1) + function % 12);
    EXPECT_EQ(kittyReport(57364 + function), std::vector{key(named, held)}) << "F" << function + 1;
  }
}

TEST(KittyNumbers, KeypadCharacters) {
  // The position in the string is the distance from 57399: the digits take 57399 to 57408, the
  // carriage return at index 15 is keypad Enter at 57414, and the comma at index 17 is 57416. The
  // next number, 57417, is already keypad Left.
  const std::string keypadCharacters = "0123456789./*-+\r=,";
  for (std::size_t at = 0; at < keypadCharacters.size(); ++at) {
    EXPECT_EQ(kittyReport(57399 + static_cast<int>(at)), std::vector{ch(keypadCharacters[at])}) << at;
  }
}

TEST(KittyNumbers, NavigationKeysAndTheKeypads) {
  // Listed in the order of the numbers from 57348, Insert, to 57357, End; the expected key is
  // found by position alone.
  const std::vector navigation{key(insert), key(del),    key(left),     key(right), key(up),
                               key(down),   key(pageUp), key(pageDown), key(home),  key(end)};
  // Each key is checked under both of its numbers. The keypad run starts at 57417 with Left, which
  // is index 2 here, so adding 8 and taking the rest by 10 turns the list round: Left gives 0, End
  // gives 7 or 57424, and Insert gives 8 or 57425.
  for (std::size_t at = 0; at < navigation.size(); ++at) {
    EXPECT_EQ(kittyReport(57348 + static_cast<int>(at)), std::vector{navigation[at]}) << at;
    // The keypad has the same keys from Left on, then Insert and Delete.
    EXPECT_EQ(kittyReport(57417 + static_cast<int>((at + 8) % 10)), std::vector{navigation[at]}) << at;
  }
}

} // namespace
