#pragma once

#include "terminal/streams/stream_failure.h"
#include "terminal/streams/word_echo.h"

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace terminal {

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
// it goes out whole in one write call where the descriptor accepts it, so there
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
