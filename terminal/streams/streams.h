#pragma once

#include "terminal/streams/word_echo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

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

// Writes literals, numbers and words, each flushed at once so that it is on
// screen before the program waits for a key or for input.
class TextWriter {
public:
  explicit TextWriter(std::streambuf &output, Echo echo = Echo::exact) : output_(output), echo_(echo) {}

  void write(std::string_view text);
  void write(std::int64_t number);
  // A word that was read, written back by the echo rule.
  void echo(std::string_view word);

private:
  std::streambuf &output_;
  Echo echo_;
};

// A standard stream that the system refused to read or write for good (a
// directory as input, a full disk, a closed pipe): the program cannot go on.
// Waiting for a slow or non-blocking stream is not a failure.
class StreamFailure : public std::runtime_error {
public:
  StreamFailure(std::string_view doing, int error);
  StreamFailure(std::string_view doing, std::string_view reason);
};

// Says on standard error, in one line after the program's name, why it ends.
void report(const StreamFailure &failure);

// A file descriptor read through a buffer of its own. A read that fails
// throws StreamFailure; the end of input is the end of the stream.
class BufferedInput final : public std::streambuf {
public:
  explicit BufferedInput(int fd) : fd_(fd) {}

  // Bytes that came from the descriptor by another way (typed at the
  // terminal while the program asked it something, or right behind a key at
  // a wait): read after what is already buffered, which came earlier, and
  // before what the descriptor still holds, which comes later.
  void insert(std::string_view bytes);

protected:
  int_type underflow() override;

private:
  int fd_;
  std::array<char, 16384> buffer_{};
  std::string ahead_;
};

// A file descriptor written without a buffer in between: each text handed to
// it goes out whole in one write call where the descriptor takes it, so there
// is never anything left to flush. A write that fails throws StreamFailure.
class UnbufferedOutput final : public std::streambuf {
public:
  explicit UnbufferedOutput(int fd) : fd_(fd) {}

protected:
  std::streamsize xsputn(const char *text, std::streamsize count) override;
  int_type overflow(int_type character) override;

private:
  int fd_;
};

// The process's standard input and output.
struct StandardStreams {
  BufferedInput input;
  UnbufferedOutput output;
  Echo echo; // how words are written back to the output

  StandardStreams();
};

} // namespace terminal
