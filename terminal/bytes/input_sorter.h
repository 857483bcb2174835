#pragma once

#include "terminal/bytes/byte_decoder.h"
#include "terminal/bytes/event.h"
#include "terminal/bytes/protocol_probe.h"
#include "terminal/keys/keys.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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

// Reads a terminal's bytes through the one byte decoder and routes the
// events it makes: the replies to the questions asked at the start go to
// the probe and are kept out of everything; a wait takes the first key
// press, with what arrives right behind it that is no key press (a release,
// a report); everything else (what was typed while the program asked, or
// right behind a key) is kept in order for what reads next: the next wait,
// or the line reads when they read this terminal. It does no I/O of its
// own: it asks the source for each byte, within the time that the decoder,
// the probe or the caller allows.
class InputSorter {
public:
  // An event for the line reads, and whether they are to echo it: all but
  // what came while the terminal echoed its own line input, which it has
  // shown already.
  struct Typed {
    Event event;
    bool echo;
  };

  // told is called as soon as a reply says that the terminal speaks kitty's
  // keyboard protocol, even in the middle of a wait, whose keys can then be
  // disambiguated at once.
  explicit InputSorter(
      ByteSource &terminal, std::function<void()> toldSpeaks = [] {})
      : terminal_(terminal), toldSpeaks_(std::move(toldSpeaks)) {}

  // The questions have just been written: replies may come from now on.
  void asked();
  // One key press for a wait; empty if the terminal fails. What has already
  // arrived behind the key that is no key press is dropped with it.
  std::optional<Key> nextKey();
  // The next event that is no reply, for the line reads; empty if the
  // terminal fails.
  std::optional<Typed> nextTyped();
  // The same, but only while a reply may come, or something is kept or has
  // arrived: empty once none is so.
  std::optional<Typed> nextTypedWhileProbing();
  // So many bytes are queued at the terminal now, all of which the line
  // reads are to echo, or not; what is read after them, as it is read.
  void queuedNow(std::size_t queued, bool echo);
  // Takes up to count bytes that have already arrived, for what reads next.
  void takeArrived(std::size_t count);
  // Waits until no reply can come any more, dropping those that do.
  void awaitLateReplies();
  // Lets the probe know the time, for when nothing has been read lately.
  void passTime();

  // Something read is kept for what reads next, or is part of a sequence
  // still arriving.
  [[nodiscard]] bool keepsTyping() const { return !kept_.empty() || decoder_.midSequence(); }
  // A reply may still come.
  [[nodiscard]] bool probing() const { return askedAt_ && !probe_.settled(); }
  [[nodiscard]] ProtocolProbe::Answer answer() const { return probe_.answer(); }
  // The terminal has failed a read: nothing more will come from it.
  [[nodiscard]] bool failed() const { return failed_; }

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
  Instant lastByteAt_{}; // the decoder's time limits run from it
  // Whether the bytes up to until (counted from the start) are to be echoed.
  struct EchoMark {
    std::size_t until;
    bool echo;
  };
  [[nodiscard]] bool echoOfLastByte();

  std::function<void()> toldSpeaks_;
  bool speaksTold_ = false;
  bool failed_ = false;
  std::deque<Typed> kept_; // typed while the program asked, or behind a key
  std::size_t bytesRead_ = 0;
  std::deque<EchoMark> echoMarks_;
};

} // namespace terminal::bytes
