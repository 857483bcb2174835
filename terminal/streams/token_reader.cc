#include "terminal/streams/token_reader.h"

#include <cerrno>
#include <limits>
#include <new>
#include <string>

namespace terminal {

namespace {

constexpr int endOfInput = std::streambuf::traits_type::eof();

bool isDigit(int character) { return character >= '0' && character <= '9'; }

StreamFailure pastTheBound(std::string_view what) {
  return {readingInput, std::string(what) + " longer than " + std::to_string(longestWord) + " bytes"};
}

} // namespace

bool isWhitespace(int character) {
  switch (character) {
  case ' ':
  case '\t':
  case '\n':
  case '\r':
  case '\v':
  case '\f': return true;
  default: return false;
  }
}

bool TokenReader::skipWhitespace() {
  int next = input_.sgetc();
  while (isWhitespace(next)) {
    next = input_.snextc();
  }
  return next != endOfInput;
}

void TokenReader::discardLine() {
  for (std::size_t discarded = 0;; ++discarded) {
    const int next = input_.sbumpc();
    if (next == endOfInput || next == '\n') {
      return;
    }
    if (discarded == longestWord) {
      throw pastTheBound("a line");
    }
  }
}

ReadStatus TokenReader::readNumber(std::int32_t &value) {
  if (!skipWhitespace()) {
    return ReadStatus::endOfInput;
  }
  const int sign = input_.sgetc();
  const bool negative = sign == '-';
  if (sign == '-' || sign == '+') {
    input_.sbumpc();
  }
  if (!isDigit(input_.sgetc())) {
    discardLine();
    return ReadStatus::notANumber;
  }
  // Gathered as a negative number, whose range reaches one further than the
  // positive one, so that the smallest 32-bit value is read too.
  constexpr std::int64_t smallest = std::numeric_limits<std::int32_t>::min();
  std::int64_t magnitude = 0;
  bool inRange = true;
  std::size_t digits = 0;
  // Past the range, the rest of the digits are discarded with their line.
  for (int next = input_.sgetc(); isDigit(next) && inRange; next = input_.snextc()) {
    if (digits++ == longestWord) {
      throw pastTheBound("a number"); // only leading zeros run on in range
    }
    magnitude = magnitude * 10 - (next - '0');
    inRange = magnitude >= smallest;
  }
  if (!negative && magnitude == smallest) {
    inRange = false;
  }
  if (!inRange) {
    discardLine();
    return ReadStatus::notANumber;
  }
  value = static_cast<std::int32_t>(negative ? magnitude : -magnitude);
  return ReadStatus::ok;
}

ReadStatus TokenReader::readWord(std::string &word) {
  if (!skipWhitespace()) {
    return ReadStatus::endOfInput;
  }
  word.clear();
  try {
    for (int next = input_.sgetc(); next != endOfInput && !isWhitespace(next); next = input_.snextc()) {
      if (word.size() == longestWord) {
        throw pastTheBound("a word");
      }
      word.push_back(std::streambuf::traits_type::to_char_type(next));
    }
  } catch (const std::bad_alloc &) {
    std::string().swap(word); // what it held is what the report needs
    throw StreamFailure(readingInput, ENOMEM);
  }
  return ReadStatus::ok;
}

} // namespace terminal
