#pragma once

#include "terminal/streams/text_writer.h"
#include "terminal/streams/token_reader.h"
#include "terminal/terminal.h"

#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

namespace dialogue {

// The dialogue's line to its user: the terminal's two operations and the
// standard streams' rules, with the asking of a value built on them.
class Console {
public:
  Console(terminal::Terminal &terminal, std::streambuf &input, std::streambuf &output,
          terminal::Echo echo = terminal::Echo::exact)
      : terminal_(terminal), reader_(input), writer_(output, echo) {}

  void clearScreen() { terminal_.clearScreen(); }
  void waitForKey() { terminal_.waitForKey(); } // the key itself is of no use

  void write(std::string_view text) { writer_.write(text); }
  void write(std::int64_t number) { writer_.write(number); }

  // A word the user typed, written back so that it cannot drive the terminal.
  void echo(std::string_view word) { writer_.echo(word); }

  // A label, then its value right after it: two writes.
  void show(std::string_view label, std::int64_t number) {
    write(label);
    write(number);
  }
  void show(std::string_view label, const std::string &word) {
    write(label);
    echo(word);
  }

  terminal::ReadStatus readNumber(std::int32_t &value) { return reader_.readNumber(value); }

  // Writes the prompt and reads the value; text that is not a number gets the
  // same prompt again. False once the input has ended.
  bool ask(std::string_view prompt, std::int32_t &value);
  bool ask(std::string_view prompt, std::string &word);

private:
  terminal::Terminal &terminal_;
  terminal::TokenReader reader_;
  terminal::TextWriter writer_;
};

} // namespace dialogue
