#pragma once

#include <cstdint>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>

namespace terminal {

// Space, tab, line feed, carriage return, vertical tab and form feed.
bool isWhitespace(int character);

enum class ReadStatus : std::uint8_t { ok, notANumber, endOfInput };

// Reads whitespace-separated tokens from one shared input buffer. What a read
// does not consume (the rest of a line, further words, the line break) stays
// queued for the next read.
class TokenReader {
public:
  explicit TokenReader(std::streambuf &input) : input_(input) {}

  // An optionally signed decimal integer. Text that is not one, or a value
  // outside the 32-bit range, is discarded through the end of its line and
  // reported as notANumber; the value is then left untouched.
  ReadStatus readNumber(std::int32_t &value);

  // Every character up to the next whitespace or the end of input.
  ReadStatus readWord(std::string &word);

private:
  bool skipWhitespace();
  void discardLine();

  std::streambuf &input_;
};

// Writes literals, numbers and words, each flushed at once so that it is on
// screen before the program waits for a key or for input.
class TextWriter {
public:
  explicit TextWriter(std::ostream &output) : output_(output) {}

  void write(std::string_view text);
  void write(std::int64_t number);

private:
  std::ostream &output_;
};

// Unties the standard streams from C stdio so that each has a buffer of its
// own; called once before the first read or write.
void prepareStandardStreams();

} // namespace terminal
