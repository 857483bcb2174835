#pragma once

#include "terminal/bytes/csi_parameters.h"
#include "terminal/bytes/event.h"
#include "terminal/bytes/key_tables.h"
#include "terminal/keys/keys.h"
#include "terminal/records/record_decoder.h"

#include <optional>
#include <variant>

namespace terminal::bytes {

// A control sequence as the byte decoder gathers it: its introducer, its
// parameter bytes (with CSI's private marker), whether an intermediate came,
// and its final byte. ESC O keeps only the number after its last ';'.
struct ControlSequence {
  Introducer introducer = Introducer::csi;
  CsiParameters parameters{};
  bool intermediate = false;
  unsigned char final = 0;
};

// What a complete sequence stands for: an event of its own, whose key holds
// none of a leading Esc's Alt; the start of something whose bytes follow; a
// console key record, for the decoder that keeps a surrogate pair's first
// half; or nothing, its final byte having no place there.
struct Finished {
  Event::Kind kind = Event::Kind::report;
  std::optional<Key> key{};
};
struct PasteFollows {}; // up to ESC [ 201 ~
struct MouseFollows {}; // X10's three raw bytes of button and position
struct Broken {};
using Meaning = std::variant<Finished, PasteFollows, MouseFollows, records::ConsoleRecord, Broken>;

// The reading of the first row whose shape the sequence has (byte_decoder.h
// lists them).
Meaning meaningOf(const ControlSequence &sequence);

} // namespace terminal::bytes
