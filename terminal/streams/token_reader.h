#pragma once

#include "terminal/streams/stream_failure.h"

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>

namespace terminal {

// Space, tab, line feed, carriage return, vertical tab and form feed.
bool isWhitespace(int character);

enum class ReadStatus : std::uint8_t { ok, notANumber, endOfInput };

// The longest word a read keeps, and the longest run of digits or rest of a
// line it goes through: far beyond any colour, answer or number a person or a
// script gives, and a bound on what endless input (a device of zeros) can
// make the program hold or spin on.
inline constexpr std::size_t longestWord = std::size_t{16} * 1024 * 1024;

// Reads whitespace-separated tokens from one shared input buffer. What a read
// does not consume (the rest of a line, further words, the line break) stays
// queued for the next read.
class TokenReader {
public:
  explicit TokenReader(std::streambuf &input) : input_(input) {}

  // An optionally signed decimal integer. Text that is not one, or a value
  // outside the 32-bit range, is discarded through the end of its line and
  // reported as notANumber; the value is then left untouched. More digits,
  // or a longer rest of the line, than longestWord throw StreamFailure.
  ReadStatus readNumber(std::int32_t &value);

  // Every character up to the next whitespace or the end of input. A word
  // longer than longestWord, or one that memory cannot hold, throws
  // StreamFailure: the program cannot go on without it.
  ReadStatus readWord(std::string &word);

private:
  bool skipWhitespace();
  void discardLine();

  std::streambuf &input_;
};

} // namespace terminal
