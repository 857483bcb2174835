#include "terminal/bytes/input_sorter.h"

#include "named_cases.h"
#include "terminal/bytes/timeline.h"
#include "terminal/keys/key_notation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace key_notation;
using terminal::Key;
using tests::PrintTo;

// What one wait made of the terminal's bytes: its key (none when the
// terminal failed), what it left for the line reads, and when it ended.
struct Wait {
  std::optional<Key> key;
  std::string toTheReads;
  int endedAtMs;
  bool operator==(const Wait &) const = default;
};

void PrintTo(const Wait &wait, std::ostream *out) {
  *out << "{" << testing::PrintToString(wait.key) << ", to the reads "
       << testing::PrintToString(wait.toTheReads) << ", at " << wait.endedAtMs << " ms}";
}

enum class Reads : std::uint8_t { thisTerminal, elsewhere };

struct Case {
  const char *name;
  bool asked; // the questions went out at 0 ms
  Reads reads;
  std::vector<Piece> pieces;
  std::vector<Wait> waits;
  std::string leftInTheTerminal;
};

struct Outcome {
  std::vector<Wait> waits;
  std::string leftInTheTerminal;
  bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &outcome, std::ostream *out) {
  *out << testing::PrintToString(outcome.waits) << ", left "
       << testing::PrintToString(outcome.leftInTheTerminal);
}

// The start-up and then as many waits as the case expects, as the terminal
// device runs them: after each, when the reads read this terminal, they take
// what is typed for as long as a reply may come or anything typed is kept;
// otherwise it stays for the next wait.
Outcome play(const Case &played) {
  Timeline terminal(played.pieces);
  terminal::bytes::InputSorter sorter(terminal);
  if (played.asked) {
    sorter.asked();
  }
  Outcome outcome;
  for (std::size_t wait = 0; wait < played.waits.size(); ++wait) {
    const std::optional<Key> key = sorter.nextKey();
    const int endedAt = terminal.nowMs();
    std::string toTheReads;
    while (played.reads == Reads::thisTerminal && (sorter.probing() || sorter.keepsTyping())) {
      const std::optional<terminal::bytes::InputSorter::Typed> typed = sorter.nextTyped();
      if (!typed) {
        break;
      }
      toTheReads += typed->event.bytes;
    }
    outcome.waits.push_back({key, toTheReads, endedAt});
  }
  outcome.leftInTheTerminal = terminal.unread();
  return outcome;
}

class Sorting : public testing::TestWithParam<Case> {};

TEST_P(Sorting, GivesEachByteToTheWaitOrTheReads) {
  EXPECT_EQ(play(GetParam()), (Outcome{GetParam().waits, GetParam().leftInTheTerminal}));
}

const std::string xtermReplies = "\x1b[?64;1c\x1b[24;1R";
const std::string kittyReplies = "\x1b[?1u\x1b[?62;c\x1b[5;1R";
constexpr bool asked = true;
constexpr Reads fromIt = Reads::thisTerminal;

const Case cases[] = {
    {"typed_ahead_of_the_replies_the_first_key_is_the_waits",
     asked,
     fromIt,
     {{0, "1\n10 20\n"}, {4, xtermReplies}},
     {{ch('1'), "\n10 20\n", 0}},
     ""},
    // Nobody waits for replies that may never come.
    {"typed_ahead_without_the_reads_is_the_next_waits",
     asked,
     Reads::elsewhere,
     {{0, "ab"}, {4, xtermReplies}},
     {{ch('a'), "", 0}, {ch('b'), "", 0}},
     xtermReplies},
    {"late_replies_around_a_key",
     asked,
     fromIt,
     {{250, "\x1b[?64;1c"}, {10, "a"}, {10, "\x1b[24;1R"}},
     {{ch('a'), "", 260}},
     ""},
    {"a_reply_split_across_reads_with_a_key_after",
     asked,
     fromIt,
     {{250, "\x1b[24"}, {5, ";1R"}, {5, "k"}},
     {{ch('k'), "", 260}},
     ""},
    {"a_late_reply_after_the_key_is_kept_from_the_reads",
     asked,
     fromIt,
     {{250, "k"}, {150, xtermReplies}},
     {{ch('k'), "", 250}},
     ""},
    {"with_no_reply_the_first_wait_ends_with_its_key", asked, fromIt, {{250, "k"}}, {{ch('k'), "", 250}}, ""},
    {"a_reply_past_the_second_is_typing",
     asked,
     fromIt,
     {{250, "k"}, {800, "\x1b[24;1R"}},
     {{ch('k'), "\x1b[24;1R", 250}},
     ""},
    // The probe let go of the Esc at 26 ms; the x at 210 ms is a key of its own, not Alt+x.
    {"an_esc_the_probe_kept_ends_one_esc_delay_after_it_came",
     asked,
     fromIt,
     {{1, "\x1b"}, {209, "x"}},
     {{ch(27), "x", 26}},
     ""},
    // The replies' time ends at 1000 ms, within the string's pause: no pause of the string's.
    {"a_string_pausing_as_the_replies_time_ends_stays_whole",
     asked,
     fromIt,
     {{900, "\x1b]11;rgb:0000/0000/0000"}, {200, "\x07"}, {10, "k"}},
     {{ch('k'), "", 1110}},
     ""},
    {"a_report_cut_at_the_answers_time_ends_no_wait",
     asked,
     fromIt,
     {{0, "\x1b[?64;1c"}, {190, "\x1b[1;1"}, {20, "R"}, {100, "k"}},
     {{ch('k'), "", 310}},
     ""},
    // A key's bytes are told apart by the Esc delay, also as the replies' time ends.
    {"alt_o_then_x_after_the_esc_delay_as_the_replies_time_ends_are_two_keys",
     asked,
     Reads::elsewhere,
     {{985, "\x1bO"}, {26, "x"}},
     {{ch('O', alt), "", 1010}, {ch('x'), "", 1011}},
     ""},
    {"alt_o_then_x_within_the_esc_delay_as_the_replies_time_ends_are_one_key",
     asked,
     Reads::elsewhere,
     {{985, "\x1bO"}, {24, "x"}},
     {{ch('8'), "", 1009}},
     ""},
    {"alt_o_then_x_after_the_esc_delay_mid_second_are_two_keys",
     asked,
     Reads::elsewhere,
     {{500, "\x1bO"}, {26, "x"}},
     {{ch('O', alt), "", 525}, {ch('x'), "", 526}},
     ""},
    {"a_release_behind_a_press_is_the_waits",
     asked,
     fromIt,
     {{3, kittyReplies}, {10, "\x1b[97u\x1b[97;1:3u1\n"}},
     {{ch('a'), "1", 13}},
     "\n"},
    {"reports_behind_a_key_are_the_waits",
     !asked,
     fromIt,
     {{0, "a\x1b[I\x1b[O\x1b[?1u"}, {0, "x"}},
     {{ch('a'), "x", 0}},
     ""},
    {"a_key_right_behind_a_key_goes_to_the_reads",
     !asked,
     fromIt,
     {{0, "\x1b[A\x1b[B1"}},
     {{key(up), "\x1b[B", 0}},
     "1"},
    {"a_key_right_behind_a_key_is_the_next_waits",
     !asked,
     Reads::elsewhere,
     {{0, "\x1b[A\x1b[B"}},
     {{key(up), "", 0}, {key(down), "", 0}},
     ""},
    // The reads take what is typed for as long as a sequence is arriving:
    // one cut short by a pause stands for nothing, and the rest is typing.
    {"a_sequence_cut_short_behind_a_key_stands_for_nothing",
     !asked,
     fromIt,
     {{0, "a\x1b[1;"}, {100, "5A"}},
     {{ch('a'), "5", 0}},
     "A"},
    {"a_sequence_broken_by_a_character_hands_the_reads_that_character",
     !asked,
     fromIt,
     {{0, "a\x1b[\xc3\xa9"}},
     {{ch('a'), "\xc3\xa9", 0}},
     ""},
    {"nothing_behind_a_key_is_waited_for",
     !asked,
     fromIt,
     {{0, "a"}, {1, "\x1b[I"}},
     {{ch('a'), "", 0}},
     "\x1b[I"},
    // win32-input-mode's half pairs belong to one key each, whichever wait reads them.
    {"a_lone_low_surrogate_after_a_pair_is_no_half_of_it",
     !asked,
     Reads::elsewhere,
     {{0, "\x1b[0;0;55357;1;0;1_\x1b[0;0;56832;1;0;1_\x1b[0;0;56832;0;0;1_"}, {5, "\x1b[0;0;56832;1;0;1_"}},
     {{ch(0x1F600), "", 0}, {ch(0xFFFD), "", 5}},
     ""},
    {"the_terminal_fails", !asked, fromIt, {}, {{std::nullopt, "", 0}}, ""},
};

INSTANTIATE_TEST_SUITE_P(Timelines, Sorting, testing::ValuesIn(cases), CaseName());

// Which of what the line reads take they echo themselves: what the
// terminal's line input showed already no; what the quiet spell kept from its
// echo, and what came behind a wait's key, yes. The terminal says how much
// is queued when it leaves its line input, before the wait.
struct Echoing {
  const char *name;
  std::vector<Piece> pieces;
  std::optional<bool> queuedBeforeTheWaitEchoes; // none: nothing queued then
  std::string echoed;                            // one letter a byte: y echoed, n not
};

class Echoes : public testing::TestWithParam<Echoing> {};

TEST_P(Echoes, AreTheLineReadsOnlyWhereTheTerminalShowedNothing) {
  const Echoing &echoing = GetParam();
  Timeline terminal(echoing.pieces);
  terminal::bytes::InputSorter sorter(terminal);
  if (echoing.queuedBeforeTheWaitEchoes) {
    sorter.queuedNow(echoing.pieces.front().bytes.size(), *echoing.queuedBeforeTheWaitEchoes);
  }
  (void)sorter.nextKey();
  std::string echoed;
  while (sorter.keepsTyping() || !terminal.unread().empty()) {
    const std::optional<terminal::bytes::InputSorter::Typed> typed = sorter.nextTyped();
    if (!typed) {
      break;
    }
    echoed += std::string(typed->event.bytes.size(), typed->echo ? 'y' : 'n');
  }
  EXPECT_EQ(echoed, echoing.echoed);
}

const Echoing echoings[] = {
    {"typed_ahead_in_line_input_is_shown_already", {{0, "k1\n"}, {50, "2\n"}}, false, "nnyy"},
    {"kept_from_the_echo_by_the_quiet_spell_is_echoed", {{0, "k1\n"}, {50, "2\n"}}, true, "yyyy"},
    {"typed_at_the_wait_behind_its_key_is_shown_as_the_reads_take_it",
     {{0, "k"}, {0, "1\n"}, {50, "2\n"}},
     std::nullopt,
     "yyyy"},
};

INSTANTIATE_TEST_SUITE_P(, Echoes, testing::ValuesIn(echoings), CaseName());

// Once no reply can come, the line reads still take what has already
// arrived before the terminal's own line input takes over, and nothing more.
TEST(WhileProbing, WhatHasArrivedWhenNoReplyCanComeIsStillTaken) {
  Timeline terminal({{0, xtermReplies + "12"}, {50, "3"}});
  terminal::bytes::InputSorter sorter(terminal);
  sorter.asked();
  std::string typed;
  while (const std::optional<terminal::bytes::InputSorter::Typed> event = sorter.nextTypedWhileProbing()) {
    typed += event->event.bytes;
  }
  EXPECT_EQ(typed, "12");
  EXPECT_EQ(terminal.unread(), "3");
}

// A terminal's answer that it speaks kitty's protocol is told as it comes,
// in the middle of a wait, so that the wait reads its keys disambiguated.
TEST(Answers, AreToldInTheMiddleOfAWait) {
  Timeline terminal({{0, "\x1b[?1u\x1b[?62;c"}, {5, "\x1b[5;1R"}, {10, "k"}});
  int toldAtMs = -1;
  terminal::bytes::InputSorter sorter(terminal, [&] { toldAtMs = terminal.nowMs(); });
  sorter.asked();
  EXPECT_EQ(sorter.nextKey(), ch('k'));
  EXPECT_EQ(toldAtMs, 5);
}

} // namespace
