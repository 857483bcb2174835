#pragma once

#include "terminal/keys/keys.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal::bytes {

// How long to wait for the next byte; none: for as long as it takes.
using TimeLimit = std::optional<std::chrono::milliseconds>;

// One thing a terminal sent, as the byte decoder read it, with its bytes.
// Only a press is a key; the rest a wait drops and nothing reads. A
// position report whose row is 1 has the bytes of a modified F3, which it is
// once the program no longer waits for the report.
struct Event {
  enum class Kind : std::uint8_t {
    press,      // a key pressed
    release,    // a key let go (kitty's event type 3)
    flags,      // ESC [ ? flags u: kitty's keyboard flags
    attributes, // ESC [ ? attributes c: the primary device attributes
    position,   // ESC [ row ; column R: the cursor's position
    report,     // any other report, reply or string, none of them used
    paste,      // a bracketed paste, whole
  };
  Kind kind = Kind::report;
  std::optional<Key> key; // a press's key, or the F3 a position report may be
  std::string bytes;      // exactly what the terminal sent for it
};

} // namespace terminal::bytes
