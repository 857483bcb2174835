#pragma once

#include "terminal/bytes/byte_decoder.h"
#include "terminal/bytes/event.h"
#include "terminal/bytes/protocol_probe.h"
#include "terminal/keys/keys.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace terminal::bytes {

// What a byte source reports when asked for the next byte within a time limit.
struct Arrival {
  enum class Kind : std::uint8_t { byte, timedOut, failed };
  Kind kind;
  unsigned char byte = 0;
};

// Where the sorter's bytes and time come from: the terminal and a steady
// clock in the program, a timeline in the tests.
class ByteSource {
public:
  using Instant = std::chrono::steady_clock::time_point;

  ByteSource() = default;
  ByteSource(const ByteSource &) = delete;
  ByteSource &operator=(const ByteSource &) = delete;
  virtual ~ByteSource() = default;

  // Waits up to timeLimit (none: for as long as it takes) for one byte and
  // reads just that byte, so that whatever follows stays queued for the next
  // reader.
  virtual Arrival readByte(TimeLimit timeLimit) = 0;
  // The time now, on a clock that only goes forward.
  virtual Instant now() = 0;
};

// Reads a terminal's bytes at the waits through the one byte decoder and
// routes the events it makes: the replies to the questions asked at the
// start go to the probe and are kept out of everything; the first key press
// is the wait's, with what arrives right behind it that is no key press (a
// release, a report); everything else (what was typed while the program
// asked, or right behind a key) is kept in order for what reads next: the
// next wait, or the line reads when they read this terminal. It does no I/O
// of its own: it asks the source for each byte, within the time that the
// decoder, the probe or the caller allows.
class InputSorter {
public:
  explicit InputSorter(ByteSource &terminal) : terminal_(terminal) {}

  // The questions have just been written: waits until the probe has
  // answered, with what is typed meanwhile kept.
  ProtocolProbe::Answer awaitAnswer();
  // One key press for a wait; empty if the terminal fails. Before it
  // returns, replies that may still come are waited for, and what has
  // already arrived behind the key that is no key press is dropped.
  std::optional<Key> nextKey();
  // What is kept for what reads next, as the terminal sent it, with a
  // sequence not yet finished; the next wait no longer gets it.
  std::string takeTypedAhead();
  // Waits until no reply can come any more, dropping those that do.
  void awaitLateReplies();
  // A reply may still come.
  [[nodiscard]] bool probing() const { return askedAt_ && !probe_.settled(); }

private:
  using Instant = ByteSource::Instant;
  Arrival::Kind listen(std::optional<Instant> deadline);
  void route(std::optional<Event> event, Instant at);
  std::optional<Key> takeKeptKey();
  void dropEventsBehind();
  [[nodiscard]] std::optional<Instant> probeDeadline() const;
  [[nodiscard]] std::chrono::milliseconds sinceAsked(Instant at) const;

  ByteSource &terminal_;
  ByteDecoder decoder_;
  ProtocolProbe probe_;
  std::optional<Instant> askedAt_;
  Instant lastByteAt_{};   // the decoder's time limits run from it
  std::deque<Event> kept_; // typed while the program asked, or behind a key
};

} // namespace terminal::bytes
