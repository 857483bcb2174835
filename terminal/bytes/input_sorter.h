#pragma once

#include "terminal/bytes/byte_decoder.h"
#include "terminal/bytes/protocol_probe.h"
#include "terminal/keys/keys.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal::bytes {

// Where the sorter's bytes and time come from: the terminal and a steady
// clock in the program, a timeline in the tests.
class ByteSource {
public:
  ByteSource() = default;
  ByteSource(const ByteSource &) = delete;
  ByteSource &operator=(const ByteSource &) = delete;
  virtual ~ByteSource() = default;

  // Waits up to timeLimit milliseconds (noTimeLimit: for as long as it
  // takes) for one byte and reads just that byte, so that whatever follows
  // stays queued for the next reader.
  virtual Arrival readByte(int timeLimit) = 0;
  // The time now, on a clock that only goes forward.
  virtual std::chrono::nanoseconds now() = 0;
};

// Sorts what a terminal sends at the waits into three: the replies to the
// questions asked at the start (ProtocolProbe), kept out of everything; the
// key a wait returns, with what arrives right behind it that is no key press
// (a release, a report); and everything else (what was typed while the
// program asked, or right behind a key), kept in order for what reads next:
// the next wait, or the line reads when they read this terminal. It does no
// I/O of its own: it asks the source for each byte, within the time limit
// that the key decoder and the probe set.
class InputSorter {
public:
  explicit InputSorter(ByteSource &terminal) : terminal_(terminal) {}

  // The questions have just been written: waits until the probe has
  // decided, with what is typed meanwhile kept.
  ProtocolProbe::Answer awaitAnswer();
  // One key press for a wait; empty if the terminal fails. Before it
  // returns, replies that may still come are waited for, and what has
  // already arrived behind the key that is no key press is taken in.
  std::optional<Key> nextKey();
  // What is kept for what reads next, which the next wait no longer gets:
  // for the line reads, when they read this terminal.
  std::string takeTypedAhead();
  // Waits until no reply can come any more, taking in what does.
  void takeInLateReplies();
  // A reply may still come.
  [[nodiscard]] bool probing() const { return askedAt_ && !probe_.settled(); }

private:
  enum class Heard : std::uint8_t { byte, pause, timedOut, failure };

  Heard listen(int timeLimit);
  Arrival nextByte(int timeLimit);
  void takeInReportsBehind();
  int millisecondsSince(std::chrono::nanoseconds then);
  int sinceAsked() { return millisecondsSince(*askedAt_); }

  ByteSource &terminal_;
  ProtocolProbe probe_;
  std::optional<std::chrono::nanoseconds> askedAt_;
  std::string typedAhead_; // typed while the program asked, or behind a key
  // When the last byte came from the terminal, and whether the byte a wait
  // was handed last came out of typedAhead_: its pause has partly passed.
  std::chrono::nanoseconds lastArrival_{};
  bool handedFromTypedAhead_ = false;
};

} // namespace terminal::bytes
