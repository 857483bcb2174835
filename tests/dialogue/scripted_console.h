#pragma once

#include "dialogue/console.h"
#include "fake_terminal.h"

#include <sstream>
#include <string>

// A console whose user typed `typed` in advance and whose screen is a
// transcript with the terminal's clearings and waits marked in it.
struct ScriptedConsole {
  explicit ScriptedConsole(const std::string &typed) : input(typed) {}

  std::stringbuf input;
  std::ostringstream transcript;
  FakeTerminal terminal{transcript};
  dialogue::Console console{terminal, input, *transcript.rdbuf()};
};
