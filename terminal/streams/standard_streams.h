#pragma once

#include "terminal/streams/stream_failure.h"
#include "terminal/streams/word_echo.h"

#include <array>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace terminal {

// Where lines come from before the descriptor is read: the terminal, while
// the program edits what is typed at it itself.
class LineSource {
public:
  LineSource() = default;
  LineSource(const LineSource &) = delete;
  LineSource &operator=(const LineSource &) = delete;
  virtual ~LineSource() = default;

  // The next line typed, "" at the end of input; none: read the descriptor.
  virtual std::optional<std::string> nextLine() = 0;
};

// A file descriptor read through a buffer of its own. A read that fails
// throws StreamFailure; the end of input is the end of the stream.
class BufferedInput final : public std::streambuf {
public:
  explicit BufferedInput(int fd) : fd_(fd) {}

  // Lines are read from source, while it has them, before the descriptor;
  // none: from the descriptor only.
  void readLinesFrom(LineSource *source) { lines_ = source; }

protected:
  int_type underflow() override;

private:
  int fd_;
  std::array<char, 16384> buffer_{};
  std::string ahead_; // of a line longer than the buffer
  LineSource *lines_ = nullptr;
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
