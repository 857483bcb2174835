#pragma once

#include "terminal/streams/word_echo.h"

#include <cstdint>
#include <streambuf>
#include <string_view>

namespace terminal {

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

} // namespace terminal
