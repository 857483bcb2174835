/*
 * Plays timed bytes to an input sorter and checks three things for each row of a table: which
 * answer it reaches about the terminal's protocol, at what millisecond, and which bytes come out
 * as typing. A row's pieces go into a Timeline, whose clock is simulated, so that waits of
 * hundreds of milliseconds cost no real time. Watched wraps that timeline and reads the clock as
 * the sorter comes back for more input. play ties the two together and returns an Outcome, which
 * the single parameterized test compares with the row's.
 */
#include "terminal/bytes/protocol_probe.h"

#include "named_cases.h"
#include "terminal/bytes/input_sorter.h"
#include "terminal/bytes/timeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tests::PrintTo;

using Answer = terminal::bytes::ProtocolProbe::Answer;

// Compared as a whole by the defaulted ==, so a row fails on a right answer reached at the wrong
// time, or on a reply byte that leaks into the typing.
struct Outcome {
  Answer answer;
  int decidedAtMs;
  std::string typed;
  bool operator==(const Outcome &) const = default;
};

// GoogleTest finds this through the argument's namespace. PrintToString quotes and escapes the
// typed bytes, so a failure message shows an Esc sequence as text instead of sending it to the
// screen.
void PrintTo(const Outcome &outcome, std::ostream *out) {
  *out << "{answer " << static_cast<int>(outcome.answer) << ", decided at " << outcome.decidedAtMs
       << " ms, typed " << testing::PrintToString(outcome.typed) << "}";
}

// The terminal, watched for the moment the probe decides: the sorter reads
// its next byte, or waits, only once it has dealt with the one before.
class Watched final : public terminal::bytes::ByteSource {
public:
  explicit Watched(const std::vector<Piece> &pieces) : terminal_(pieces) {}

  // A separate step because the sorter is built from this terminal and so cannot exist before it.
  // The pointer is not owned: the sorter must live as long as bytes are read here.
  void watch(const terminal::bytes::InputSorter &sorter) { sorter_ = &sorter; }
  [[nodiscard]] int decidedAtMs() const { return decidedAtMs_; }
  [[nodiscard]] int nowMs() const { return terminal_.nowMs(); }
  [[nodiscard]] std::string unread() const { return terminal_.unread(); }

  terminal::bytes::Arrival readByte(terminal::bytes::TimeLimit timeLimit) override {
    // Before the read, as the read moves the clock: a decision made on a byte from 3 ms must be
    // dated 3, not the time of the next byte.
    note();
    return terminal_.readByte(timeLimit);
  }
  Instant now() override { return terminal_.now(); }

  void note() {
    // Keeps the first decision only, so later calls change nothing.
    if (decidedAtMs_ < 0 && sorter_ != nullptr && sorter_->answer() != Answer::unknown) {
      decidedAtMs_ = terminal_.nowMs();
    }
  }

private:
  Timeline terminal_;
  const terminal::bytes::InputSorter *sorter_ = nullptr;
  // Negative for undecided, as 0 is a real time: a report among the bytes of a piece at 0 ms
  // decides at 0.
  int decidedAtMs_ = -1;
};

// Plays the pieces to the sorter, which routes the decoder's events through
// the probe, as the line reads do after the questions, until the terminal
// has nothing more: what is not a reply is what the reads get.
Outcome play(const std::vector<Piece> &pieces) {
  Watched terminal(pieces);
  terminal::bytes::InputSorter sorter(terminal);
  terminal.watch(sorter);
  sorter.asked();
  std::string typed;
  while (const std::optional<terminal::bytes::InputSorter::Typed> event = sorter.nextTyped()) {
    typed += event->event.bytes;
  }
  // Catches a decision that no further read followed.
  terminal.note();
  // Bytes the sorter never read count as typed too, so none can go missing unnoticed.
  return {sorter.answer(), terminal.decidedAtMs(), typed + terminal.unread()};
}

struct Case {
  const char *name;
  std::vector<Piece> pieces;
  Outcome expected;
};

class Probing : public testing::TestWithParam<Case> {};

TEST_P(Probing, TellsTheProtocolAndKeepsWhatWasTyped) {
  EXPECT_EQ(play(GetParam().pieces), GetParam().expected);
}

// A kitty reply set opens with the flags reply, ending in u; the xterm one has only the
// attributes, ending in c, and the cursor report, ending in R. Both strings must stay above the
// table, which copies them while the file's globals are initialized from top to bottom.
const std::string kitty = "\x1b[?1u\x1b[?62;c\x1b[5;1R";
const std::string xterm = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[24;1R";

// Each piece's time counts from the piece before: split_across_reads has 1, 2, 3 and 1, so its
// last byte comes at 1 + 2 + 3 + 1 = 7 ms, the time expected. Rows that write 200 mean the same
// moment as those that take it from answerTime, so a change of that constant must reach them too.
// A report cut at 190 ms is still a reply when its R follows 20 ms later, at 210, but not after 26
// ms, at 216.
const Case cases[] = {
    {"kitty_flags_attributes_and_report", {{3, kitty}}, {Answer::speaks, 3, ""}},
    {"xterm_attributes_and_report", {{3, xterm}}, {Answer::doesNot, 3, ""}},
    // Eterm, dvtm, Emacs' ansi-term: silent to the attributes question.
    {"only_the_report", {{2, "\x1b[24;80R"}}, {Answer::doesNot, 2, ""}},
    {"no_report_waits_the_answers_time",
     {{3, "\x1b[?1u\x1b[?62;c"}},
     {Answer::speaks, static_cast<int>(terminal::bytes::answerTime.count()), ""}},
    {"flags_only_after_the_attributes",
     {{3, "\x1b[?62;c"}, {1, "\x1b[?1u\x1b[1;1R"}},
     {Answer::doesNot, 4, ""}},
    {"split_across_reads",
     {{1, "\x1b[?"}, {2, "1u\x1b[?6"}, {3, "2;c\x1b[2"}, {1, "4;1R"}},
     {Answer::speaks, 7, ""}},
    {"typed_keys_between_the_replies",
     {{1, "a\x1b[?1u"}, {1, "b"}, {1, "\x1b[?62;c\x1b[9;9Rc"}},
     {Answer::speaks, 3, "abc"}},
    {"a_line_typed_before_the_replies", {{0, "1\n10 20\n"}, {4, xterm}}, {Answer::doesNot, 4, "1\n10 20\n"}},
    {"a_cursor_key_typed_before", {{0, "\x1b[A\x1bOP"}, {4, xterm}}, {Answer::doesNot, 4, "\x1b[A\x1bOP"}},
    {"modified_keys_typed_before",
     {{0, "\x1b[1;5A\x1b[2~"}, {4, xterm}},
     {Answer::doesNot, 4, "\x1b[1;5A\x1b[2~"}},
    {"ctrl_f3_after_the_report_is_a_key", {{3, xterm}, {5, "\x1b[1;5R"}}, {Answer::doesNot, 3, "\x1b[1;5R"}},
    {"f3_with_no_number_before_the_report_is_a_key",
     {{0, "\x1b[R"}, {3, xterm}},
     {Answer::doesNot, 3, "\x1b[R"}},
    {"a_report_of_one_number_is_the_report", {{0, "\x1b[?64c\x1b[24R"}}, {Answer::doesNot, 0, ""}},
    {"ctrl_f3_before_the_report_is_taken_for_it",
     {{0, "\x1b[1;5R"}, {3, "\x1b[24;1R"}},
     {Answer::doesNot, 0, "\x1b[24;1R"}},
    {"a_private_sequence_that_is_no_reply",
     {{0, "\x1b[?25h"}, {4, xterm}},
     {Answer::doesNot, 4, "\x1b[?25h"}},
    {"a_reply_shape_with_a_colon_is_typed",
     {{0, "\x1b[?6:2c"}, {4, xterm}},
     {Answer::doesNot, 4, "\x1b[?6:2c"}},
    {"lone_esc_typed_is_let_go_after_the_esc_delay",
     {{0, "\x1b"}, {40, xterm}},
     {Answer::doesNot, 40, "\x1b"}},
    {"a_bracket_typed_is_typing", {{0, "[1c"}, {4, xterm}}, {Answer::doesNot, 4, "[1c"}},
    {"answers_nothing", {}, {Answer::doesNot, static_cast<int>(terminal::bytes::answerTime.count()), ""}},
    {"answers_at_199_ms", {{199, kitty}}, {Answer::speaks, 199, ""}},
    {"attributes_at_201_ms_come_too_late_to_count",
     {{199, "\x1b[?1u"}, {2, "\x1b[?62;c\x1b[1;1R"}},
     {Answer::doesNot, static_cast<int>(terminal::bytes::answerTime.count()), ""}},
    // Over a slow link a reply may come in pieces around the answer's time.
    {"a_report_cut_at_the_answers_time_stays_a_reply",
     {{0, "\x1b[?64;1c"}, {190, "\x1b[1;1"}, {20, "R"}},
     {Answer::doesNot, 200, ""}},
    // Cut short by the Esc delay, as a key's bytes would be: what came after it is typing.
    {"a_report_that_pauses_for_the_esc_delay_is_cut_short",
     {{0, "\x1b[?64;1c"}, {190, "\x1b[1;1"}, {26, "R"}},
     {Answer::doesNot, 200, "R"}},
    {"a_late_reply_is_still_kept_out", {{600, xterm}, {10, "x"}}, {Answer::doesNot, 200, "x"}},
    {"a_reply_ending_at_the_bound_is_typed",
     {{static_cast<int>(terminal::bytes::lateReplyTime.count()), "\x1b[?62c"}},
     {Answer::doesNot, 200, "\x1b[?62c"}},
    {"a_reply_past_the_bound_is_typed",
     {{static_cast<int>(terminal::bytes::lateReplyTime.count()) + 1, "\x1b[?62c"}},
     {Answer::doesNot, 200, "\x1b[?62c"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Probing, testing::ValuesIn(cases), CaseName());

} // namespace
