/*
 * Turns bytes from a descriptor into words and numbers, and writes text back out. TokenReader
 * peeks at the streambuf and consumes a character only once it belongs to the token, so a
 * delimiter stays queued. When the buffer runs dry, underflow refills it from ahead_ first and
 * from the descriptor after that. Read and write errors, and tokens past longestWord, leave as
 * StreamFailure, which report prints.
 */
#include "terminal/streams/streams.h"

#include "terminal/streams/descriptor_io.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>
#include <system_error>

namespace terminal {

namespace {

constexpr int endOfInput = std::streambuf::traits_type::eof();
constexpr std::string_view readingInput = "cannot read standard input";

bool isDigit(int character) { return character >= '0' && character <= '9'; }

StreamFailure pastTheBound(std::string_view what) {
  return {readingInput, std::string(what) + " longer than " + std::to_string(longestWord) + " bytes"};
}

} // namespace

// Takes an int so that the end-of-input value can be passed too; it falls to the default, which is
// what stops skipWhitespace there.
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
    // Tested after the line break, so a line of exactly longestWord bytes still passes and one
    // more byte throws.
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
  // A sign alone is not a number. For "-" and a line break, the sign is gone and discardLine takes
  // just the break, so the next line is kept.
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
    // "42" goes 0, -4, -42. The loop stops at the first value below the 32-bit range, so the
    // 64-bit product cannot overflow.
    magnitude = magnitude * 10 - (next - '0');
    inRange = magnitude >= smallest;
  }
  // 2147483648 without a minus gathers to the smallest value, which has no positive 32-bit
  // counterpart; -2147483648 is accepted.
  if (!negative && magnitude == smallest) {
    inRange = false;
  }
  if (!inRange) {
    discardLine();
    return ReadStatus::notANumber;
  }
  // Whatever follows the digits stays queued: "12ab" gives 12 and leaves "ab" for the next read.
  value = static_cast<std::int32_t>(negative ? magnitude : -magnitude);
  return ReadStatus::ok;
}

ReadStatus TokenReader::readWord(std::string &word) {
  if (!skipWhitespace()) {
    return ReadStatus::endOfInput;
  }
  // Cleared only once a word is known to follow, so at the end of input the caller's string keeps
  // its contents.
  word.clear();
  try {
    for (int next = input_.sgetc(); next != endOfInput && !isWhitespace(next); next = input_.snextc()) {
      if (word.size() == longestWord) {
        throw pastTheBound("a word");
      }
      word.push_back(std::streambuf::traits_type::to_char_type(next));
    }
  } catch (const std::bad_alloc &) {
    // Swapping with a fresh string releases the storage; clear() could keep the capacity.
    std::string().swap(word); // what it held is what the report needs
    throw StreamFailure(readingInput, ENOMEM);
  }
  return ReadStatus::ok;
}

void TextWriter::write(std::string_view text) {
  output_.sputn(text.data(), static_cast<std::streamsize>(text.size()));
  output_.pubsync();
}

void TextWriter::write(std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for any
  // number.
  std::array<char, 24> digits{};
  const auto [end, error] = std::to_chars(digits.begin(), digits.end(), number);
  write(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

void TextWriter::echo(std::string_view word) {
  if (echo_ == Echo::exact) {
    write(word);
  } else {
    write(shownWord(word, echo_));
  }
}

namespace {

std::string describe(std::string_view doing, std::string_view reason) {
  std::string message(doing);
  message += ": ";
  message += reason;
  return message;
}

} // namespace

StreamFailure::StreamFailure(std::string_view doing, int error)
    : std::runtime_error(describe(doing, std::generic_category().message(error))) {}

StreamFailure::StreamFailure(std::string_view doing, std::string_view reason)
    : std::runtime_error(describe(doing, reason)) {}

void report(const StreamFailure &failure) {
  std::string line = "furniture: ";
  line += failure.what();
  line += '\n';
  (void)writeAll(standardError, line); // nothing is left to tell if this fails too
}

void BufferedInput::insert(std::string_view bytes) {
  // With "ab" unread, "cd" in ahead_ and "ef" inserted, ahead_ becomes "abcdef". The unread part
  // must be copied before setg empties the get area, or it would be lost.
  ahead_ = std::string(gptr(), egptr()) + ahead_ + std::string(bytes);
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

BufferedInput::int_type BufferedInput::underflow() {
  // Must come before the descriptor is read, since these bytes arrived earlier. What does not fit
  // in the buffer waits in ahead_ for the next call.
  if (gptr() == egptr() && !ahead_.empty()) {
    const std::size_t taken = ahead_.copy(buffer_.data(), buffer_.size());
    ahead_.erase(0, taken);
    setg(buffer_.data(), buffer_.data(), buffer_.data() + taken);
  }
  if (gptr() == egptr()) {
    const std::ptrdiff_t got = readSome(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
      throw StreamFailure(readingInput, errno);
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  }
  // A read of 0 bytes leaves the get area empty, and that is reported as the end of input.
  return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize UnbufferedOutput::xsputn(const char *text, std::streamsize count) {
  if (!writeAll(fd_, std::string_view(text, static_cast<std::size_t>(count)))) {
    throw StreamFailure("cannot write standard output", errno);
  }
  return count;
}

UnbufferedOutput::int_type UnbufferedOutput::overflow(int_type character) {
  // Being handed eof means there is no character to write; not_eof answers with success.
  if (traits_type::eq_int_type(character, traits_type::eof())) {
    return traits_type::not_eof(character);
  }
  const char byte = traits_type::to_char_type(character);
  xsputn(&byte, 1);
  return character;
}

StandardStreams::StandardStreams()
    : input(standardInput), output(standardOutput), echo(echoFor(standardOutput)) {}

} // namespace terminal
