#pragma once

#include <cstdint>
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
  explicit TextWriter(std::streambuf &output) : output_(output) {}

  void write(std::string_view text);
  void write(std::int64_t number);

private:
  std::streambuf &output_;
};

// A file descriptor written without a buffer in between: each text handed to
// it goes out in one write call, so there is never anything left to flush.
class UnbufferedOutput final : public std::streambuf {
public:
  explicit UnbufferedOutput(int fd) : fd_(fd) {}

protected:
  std::streamsize xsputn(const char *text, std::streamsize count) override;
  int_type overflow(int_type character) override;

private:
  int fd_;
};

// The process's standard input, read through a buffer of its own, and its
// standard output, written unbuffered.
struct StandardStreams {
  StandardStreams();

  std::streambuf &input;
  UnbufferedOutput output;
};

} // namespace terminal
