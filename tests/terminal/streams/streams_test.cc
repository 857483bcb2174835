#include "terminal/streams/standard_streams.h"
#include "terminal/streams/text_writer.h"
#include "terminal/streams/token_reader.h"

#include "named_cases.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using tests::PrintTo;

using terminal::ReadStatus;

// Runs reads in order ('n' a number, 'w' a word) and describes each result.
std::vector<std::string> readAll(const std::string &input, const std::string &reads) {
  std::stringbuf buffer(input);
  terminal::TokenReader reader(buffer);
  std::vector<std::string> results;
  for (const char read : reads) {
    std::int32_t number = -999;
    std::string word = "untouched";
    const ReadStatus status = read == 'n' ? reader.readNumber(number) : reader.readWord(word);
    if (status == ReadStatus::endOfInput) {
      results.emplace_back("end");
    } else if (status == ReadStatus::notANumber) {
      EXPECT_EQ(number, -999) << "a failed read leaves its field alone";
      results.emplace_back("bad");
    } else {
      results.push_back(read == 'n' ? std::to_string(number) : "'" + word + "'");
    }
  }
  return results;
}

struct Case {
  const char *name;
  std::string input;
  std::string reads;
  std::vector<std::string> results;
};

class TokenReading : public testing::TestWithParam<Case> {};

TEST_P(TokenReading, FollowsTheStreamRules) {
  EXPECT_EQ(readAll(GetParam().input, GetParam().reads), GetParam().results);
}

const Case cases[] = {
    {"two_numbers_on_a_line", "12 34\n", "nnn", {"12", "34", "end"}},
    {"empty_lines_are_skipped", "\n\n  \n7\n", "n", {"7"}},
    {"every_whitespace_kind", " \t\r\n\v\f8\r\n", "nn", {"8", "end"}},
    {"plus_sign_and_leading_zero", "+7 010 -5 -0", "nnnn", {"7", "10", "-5", "0"}},
    {"trailing_text_stays_queued", "12abc\n5\n", "nnn", {"12", "bad", "5"}},
    {"bad_text_discards_its_line", "abc 4 5\n6", "nn", {"bad", "6"}},
    {"sign_without_digits", "-\n+x\n4", "nnn", {"bad", "bad", "4"}},
    {"largest_and_smallest", "2147483647 -2147483648", "nn", {"2147483647", "-2147483648"}},
    {"one_past_largest", "2147483648 1\n9", "nn", {"bad", "9"}},
    {"one_past_smallest", "-2147483649\n9", "nn", {"bad", "9"}},
    {"endless_digits", std::string(5000, '9') + " 1\n3", "nn", {"bad", "3"}},
    {"bad_text_at_end_of_input", "abc", "nn", {"bad", "end"}},
    {"nothing_at_all", "", "nw", {"end", "end"}},
    {"only_whitespace", "  \n\t", "n", {"end"}},
    {"fraction_leaves_its_part_queued", "12.50\n", "nw", {"12", "'.50'"}},
    {"two_words_on_a_line", "dark brown\n", "ww", {"'dark'", "'brown'"}},
    {"word_ends_at_carriage_return", "\r\nred\r\n", "ww", {"'red'", "end"}},
    {"word_at_end_of_input", "yes", "w", {"'yes'"}},
    {"word_then_number", "blue 40\n", "wn", {"'blue'", "40"}},
};

INSTANTIATE_TEST_SUITE_P(Table, TokenReading, testing::ValuesIn(cases), CaseName());

TEST(TokenReader, KeepsALongWordWhole) {
  const std::string longWord(100000, 'w');
  EXPECT_EQ(readAll(longWord + " x", "w"), std::vector<std::string>{"'" + longWord + "'"});
}

// Endless input (a device of zeros) ends the program rather than its memory
// or its time: each read goes through at most longestWord bytes of one token
// or one rest of a line, and takes everything up to that bound.
struct Bound {
  const char *name;
  std::string before;  // what comes ahead of the run
  std::string fits;    // what a read of a run of exactly the bound gives
  const char *refusal; // what a run one byte longer throws
  char read;           // 'n' a number, 'w' a word
  char filler;         // the byte the run is made of
};

class BoundedReads : public testing::TestWithParam<Bound> {};

TEST_P(BoundedReads, TakeARunUpToTheBoundAndRefuseALongerOne) {
  const Bound &bound = GetParam();
  const std::string longest(terminal::longestWord, bound.filler);
  EXPECT_EQ(readAll(bound.before + longest + "\n7", std::string(1, bound.read) + "n"),
            (std::vector<std::string>{bound.fits, "7"}));
  std::stringbuf tooLong(bound.before + longest + bound.filler + "\n7");
  terminal::TokenReader reader(tooLong);
  std::int32_t number = 0;
  std::string word;
  try {
    (void)(bound.read == 'n' ? reader.readNumber(number) : reader.readWord(word));
    FAIL() << "a run past the bound was read";
  } catch (const terminal::StreamFailure &failure) {
    EXPECT_EQ(std::string_view(failure.what()), std::string("cannot read standard input: ") + bound.refusal);
  }
}

const Bound bounds[] = {
    {"word", "", "'" + std::string(terminal::longestWord, '\0') + "'", "a word longer than 16777216 bytes",
     'w', '\0'},
    // The line from text that is no number, and behind a number out of range.
    {"line_of_text", "", "bad", "a line longer than 16777216 bytes", 'n', '\0'},
    {"line_behind_a_large_number", "2147483649", "bad", "a line longer than 16777216 bytes", 'n', '9'},
    {"leading_zeros", "", "0", "a number longer than 16777216 bytes", 'n', '0'},
};

INSTANTIATE_TEST_SUITE_P(Table, BoundedReads, testing::ValuesIn(bounds), CaseName());

TEST(TextWriter, EchoesAWordByItsRule) {
  std::stringbuf toTerminal;
  terminal::TextWriter(toTerminal, terminal::Echo::showC0AndC1).echo("\x1b[2J");
  EXPECT_EQ(toTerminal.str(), "^[[2J");
  std::stringbuf toFile;
  terminal::TextWriter(toFile).echo("\x1b[2J");
  EXPECT_EQ(toFile.str(), "\x1b[2J");
}

TEST(TokenReader, LeavesTheLineBreakQueued) {
  std::stringbuf buffer("42\nrest");
  terminal::TokenReader reader(buffer);
  std::int32_t number = 0;
  ASSERT_EQ(reader.readNumber(number), ReadStatus::ok);
  EXPECT_EQ(buffer.str().substr(static_cast<std::size_t>(buffer.pubseekoff(0, std::ios::cur, std::ios::in))),
            "\nrest");
}

// Counts the flushes the writer asks of its stream.
class CountingBuffer : public std::stringbuf {
public:
  int flushes = 0;

protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

TEST(TextWriter, FlushesEveryWrite) {
  CountingBuffer buffer;
  terminal::TextWriter writer(buffer);
  writer.write("\nThe price is :");
  EXPECT_EQ(buffer.flushes, 1);
  writer.write(std::int64_t{-15});
  EXPECT_EQ(buffer.flushes, 2);
  EXPECT_EQ(buffer.str(), "\nThe price is :-15");
}

TEST(TextWriter, WritesPlainDecimal) {
  std::stringbuf output;
  terminal::TextWriter writer(output);
  for (const std::int64_t number :
       {std::int64_t{0}, std::int64_t{1234567}, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    writer.write(number);
    writer.write(" ");
  }
  EXPECT_EQ(output.str(), "0 1234567 -9223372036854775808 9223372036854775807 ");
}

// Lines the terminal hands over while the program edits them itself: read
// before the descriptor, each when the one before is used up; an end of
// input typed there ends one read, and later reads go on.
class Lines final : public terminal::LineSource {
public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::optional<std::string> nextLine() override {
    if (next_ == lines_.size()) {
      return std::nullopt;
    }
    return lines_[next_++];
  }

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

TEST(BufferedInput, ReadsTheTerminalsLinesBeforeTheDescriptor) {
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  const std::string_view later = "four five\n";
  ASSERT_EQ(::write(ends[1], later.data(), later.size()), static_cast<ssize_t>(later.size()));
  ::close(ends[1]);
  terminal::BufferedInput input(ends[0]);
  terminal::TokenReader reader(input);
  Lines lines({"one two\n", "three\n", "", std::string(20000, 'x') + "\n"});
  input.readLinesFrom(&lines);
  std::vector<std::string> words;
  for (std::string word; reader.readWord(word) == ReadStatus::ok;) {
    words.push_back(word);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
  for (std::string word; reader.readWord(word) == ReadStatus::ok;) {
    words.push_back(word);
  }
  ::close(ends[0]);
  EXPECT_EQ(words,
            (std::vector<std::string>{"one", "two", "three", std::string(20000, 'x'), "four", "five"}));
}

} // namespace
