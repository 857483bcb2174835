/*
 * Connects the process's descriptors to std::streambuf. Input is refilled in a fixed order: the
 * unread rest of a long line in ahead_, else a new line from the LineSource, and the descriptor
 * only when neither gives anything. Output has no buffer and goes straight to writeAll. On both
 * sides a descriptor that fails becomes a StreamFailure carrying errno.
 */
#include "terminal/streams/standard_streams.h"

#include "terminal/streams/descriptor_io.h"

#include <cerrno>
#include <cstddef>

namespace terminal {

BufferedInput::int_type BufferedInput::underflow() {
  if (gptr() == egptr() && ahead_.empty() && lines_ != nullptr) {
    if (const std::optional<std::string> line = lines_->nextLine()) {
      if (line->empty()) {
        return traits_type::eof(); // an end of input typed: later reads may go on
      }
      ahead_ = *line;
    }
  }
  if (gptr() == egptr() && !ahead_.empty()) {
    // A line of 20000 bytes fills the 16384-byte buffer and leaves 3616 in ahead_, which the next
    // call serves before it asks for another line.
    const std::size_t moved = ahead_.copy(buffer_.data(), buffer_.size());
    ahead_.erase(0, moved);
    setg(buffer_.data(), buffer_.data(), buffer_.data() + moved);
  }
  if (gptr() == egptr()) {
    const std::ptrdiff_t got = readSome(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
      throw StreamFailure(readingInput, errno);
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  }
  return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize UnbufferedOutput::xsputn(const char *text, std::streamsize count) {
  if (!writeAll(fd_, std::string_view(text, static_cast<std::size_t>(count)))) {
    throw StreamFailure("cannot write standard output", errno);
  }
  return count;
}

UnbufferedOutput::int_type UnbufferedOutput::overflow(int_type character) {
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
