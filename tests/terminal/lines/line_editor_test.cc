// Lines typed at a terminal whose line input the program edits itself: the
// bytes typed, what the terminal shows, and what the reads are handed.
#include "terminal/lines/line_editor.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using terminal::lines::Edit;
using terminal::lines::LineEditor;
using terminal::lines::LineRules;
using terminal::lines::SignalKey;
using tests::PrintTo;

// A terminal's usual editing characters and echo (stty sane).
LineRules sane() {
  // Only the characters are set here; the flags keep the defaults of LineRules. The rows rely on
  // echo, signals and the translation of a return being on by default, and on ignoreReturn and
  // echoNewline being off, since they switch just the flag they are about.
  return {.erase = 0x7F,
          .kill = 0x15,
          .wordErase = 0x17,
          .endOfFile = 0x04,
          .interrupt = 0x03,
          .quit = 0x1C,
          .suspend = 0x1A};
}

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order the rows read
struct Typing {
  // One row: the bytes typed under some rules, and all that must come of them. The signal has a
  // default so that rows without one can leave it out.
  std::string name;
  LineRules rules;
  std::string typed;
  std::vector<std::string> lines; // handed to the reads, in order; "" is the end of input
  std::string shown;
  std::optional<SignalKey> signal{};
};

class Lines : public testing::TestWithParam<Typing> {};

TEST_P(Lines, areEditedAndShownAsTheTerminalDoes) {
  const Typing &typing = GetParam();
  LineEditor editor(typing.rules);
  std::vector<std::string> lines;
  std::string shown;
  std::optional<SignalKey> signal;
  for (const char byte : typing.typed) {
    // Through unsigned char, as plain char may be signed and the bytes of a UTF-8 character, such
    // as 0xC3, would then be negative.
    const Edit edit = editor.feed(static_cast<unsigned char>(byte));
    // Collected for every byte, whatever its kind, since most bytes show something without
    // finishing a line.
    shown += edit.echo;
    if (edit.kind == Edit::Kind::line) {
      lines.push_back(edit.line);
    } else if (edit.kind == Edit::Kind::endOfInput) {
      // An empty string cannot be mistaken for an empty line, which still carries its break: "\n".
      lines.emplace_back();
    } else if (edit.kind == Edit::Kind::signal) {
      // Only the last signal is kept, so a row can expect one at most.
      signal = edit.signal;
    }
  }
  EXPECT_EQ(lines, typing.lines);
  EXPECT_EQ(shown, typing.shown);
  EXPECT_EQ(signal, typing.signal);
}

// Takes the rules by value and returns the changed copy, so calls can be nested:
// with(without(sane(), ...), ...) switches one flag off and another on.
LineRules without(LineRules rules, bool LineRules::*flag) {
  rules.*flag = false;
  return rules;
}

LineRules with(LineRules rules, bool LineRules::*flag) {
  rules.*flag = true;
  return rules;
}

using Key = std::optional<unsigned char> LineRules::*;

// Key is a pointer to one of the optional characters of LineRules; nullopt disables that
// character, so its byte is typed like any other.
LineRules setTo(LineRules rules, Key key, std::optional<unsigned char> byte) {
  rules.*key = byte;
  return rules;
}

// Some literals are split after a hex escape because the escape would take in the hex digits that
// follow: "\x7f" and "2" in one literal would read as \x7f2. In the echo, "\b \b" wipes one
// column: step back, write a blank, step back again. Columns are counted, not bytes: the two bytes
// of \xc3\xa9 take one wipe, while \x01, shown as ^A, takes two. The word erase after "dark brown
// " takes six, one for the blank and five for the letters.
const Typing typings[] = {
    {"a_line_is_handed_over_whole_with_its_break", sane(), "12\n", {"12\n"}, "12\n"},
    {"lines_typed_ahead_are_handed_over_one_at_a_time",
     sane(),
     "1\n2\nred\n",
     {"1\n", "2\n", "red\n"},
     "1\n2\nred\n"},
    {"an_erase_takes_off_the_last_character",
     sane(),
     "13\x7f"
     "2\n",
     {"12\n"},
     "13\b \b2\n"},
    {"an_erase_takes_off_a_whole_utf8_character",
     sane(),
     "r\xc3\xa9\x7f"
     "e\n",
     {"re\n"},
     "r\xc3\xa9\b \be\n"},
    {"an_erase_on_an_empty_line_does_nothing",
     sane(),
     "\x7f"
     "5\n",
     {"5\n"},
     "5\n"},
    {"a_control_character_shows_as_two_and_its_erase_takes_two",
     sane(),
     "\x01\x7f\n",
     {"\n"},
     "^A\b \b\b \b\n"},
    {"a_kill_takes_the_whole_line_off", sane(), "dark\x15red\n", {"red\n"}, "dark\b \b\b \b\b \b\b \bred\n"},
    {"a_kill_without_erasing_shows_itself_and_a_new_line",
     without(sane(), &LineRules::echoKillErase),
     "ab\x15"
     "c\n",
     {"c\n"},
     "ab^U\nc\n"},
    {"a_word_erase_takes_the_last_word_and_the_blanks_after_it",
     sane(),
     "dark brown \x17red\n",
     {"dark red\n"},
     "dark brown \b \b\b \b\b \b\b \b\b \b\b \bred\n"},
    {"end_of_file_on_an_empty_line_ends_the_input", sane(), "\x04", {""}, ""},
    {"end_of_file_after_text_hands_it_over_without_a_break", sane(), "yes\x04", {"yes"}, "yes"},
    {"ctrl_c_interrupts_and_flushes_the_line", sane(), "12\x03", {}, "12^C", SignalKey::interrupt},
    {"ctrl_backslash_quits", sane(), "\x1c", {}, "^\\", SignalKey::quit},
    {"ctrl_z_suspends_and_what_follows_starts_afresh",
     sane(),
     "12\x1a"
     "3\n",
     {"3\n"},
     "12^Z3\n",
     SignalKey::suspend},
    {"without_signals_ctrl_c_is_typed", without(sane(), &LineRules::signals), "\x03\n", {"\x03\n"}, "^C\n"},
    {"without_echo_nothing_shows", without(sane(), &LineRules::echo), "ab\x7f\n", {"a\n"}, ""},
    {"without_echo_a_break_shows_where_asked",
     with(without(sane(), &LineRules::echo), &LineRules::echoNewline),
     "ab\n",
     {"ab\n"},
     "\n"},
    {"without_control_echo_a_control_character_shows_as_itself",
     without(sane(), &LineRules::echoControl),
     "\x1b[A\n",
     {"\x1b[A\n"},
     "\x1b[A\n"},
    {"a_disabled_erase_is_typed",
     setTo(sane(), &LineRules::erase, std::nullopt),
     "\x7f\n",
     {"\x7f\n"},
     "^?\n"},
    {"a_return_typed_before_the_terminal_was_the_program_s_ends_the_line",
     sane(),
     "3\r4\n",
     {"3\n", "4\n"},
     "3\n4\n"},
    {"a_return_without_its_translation_is_typed",
     without(sane(), &LineRules::returnIsBreak),
     "3\r\n",
     {"3\r\n"},
     "3^M\n"},
    {"an_ignored_return_is_nothing", with(sane(), &LineRules::ignoreReturn), "3\r\n", {"3\n"}, "3\n"},
    {"an_end_of_line_character_ends_the_line_too",
     setTo(sane(), &LineRules::endOfLine, ';'),
     "1;2\n",
     {"1;", "2\n"},
     "1;2\n"},
};

// The prefix is left empty, so the tests are listed under Lines alone.
INSTANTIATE_TEST_SUITE_P(, Lines, testing::ValuesIn(typings), CaseName());

TEST(LongLines, keepTheirFirstBytesAndTheirBreak) {
  LineEditor editor(sane());
  // Ten bytes more than a line holds; the editor must drop these and keep those before them.
  for (std::size_t i = 0; i < terminal::lines::longestLine + 10; ++i) {
    (void)editor.feed('7');
  }
  // The break must get through although the line is full, or the line could never be ended. What
  // is handed over is then one byte longer than longestLine.
  const Edit edit = editor.feed('\n');
  EXPECT_EQ(edit.line, std::string(terminal::lines::longestLine, '7') + "\n");
}

} // namespace
