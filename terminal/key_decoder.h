#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace terminal {

// One key press as the wait reports it. A character carries its Unicode code
// point; a special key carries the second code that the next wait returns.
struct Key {
  enum class Kind : std::uint8_t { character, special };
  Kind kind;
  int code;

  static Key character(int codePoint) { return {Kind::character, codePoint}; }
  static Key special(int secondCode) { return {Kind::special, secondCode}; }
  bool operator==(const Key &) const = default;
};

// Turns the bytes a terminal sends into key presses, one byte at a time. It
// does no I/O and knows no clock: the caller feeds each byte as it arrives and
// calls timeOut() when the Esc delay has passed with no byte while midKey().
// Every call yields at most one key, and a key always leaves the decoder idle,
// so a wait that stops at the first key has read nothing of the next one.
class KeyDecoder {
public:
  std::optional<Key> feed(unsigned char byte);
  std::optional<Key> timeOut();
  [[nodiscard]] bool midKey() const { return state_ != State::ground; }

private:
  enum class State : std::uint8_t { ground, escape, csi, linuxFunction, ss3, mouse, utf8 };
  static constexpr int maxParameters = 4;

  std::optional<Key> ground(unsigned char byte);
  std::optional<Key> afterEscape(unsigned char byte);
  std::optional<Key> inCsi(unsigned char byte);
  std::optional<Key> inLinuxFunction(unsigned char byte);
  std::optional<Key> inSs3(unsigned char byte);
  std::optional<Key> inUtf8(unsigned char byte);
  std::optional<Key> finishCsi(unsigned char final);
  std::optional<Key> abandon(unsigned char byte);
  std::optional<Key> character(int codePoint);
  std::optional<Key> finish(std::optional<Key> key);
  void startSequence(State state);
  void addDigit(unsigned char digit);

  State state_ = State::ground;
  bool alt_ = false;           // an Esc came before the key: Alt was held
  bool unusual_ = false;       // the CSI has a marker no key press carries
  bool emptySequence_ = false; // nothing has come after ESC [ or ESC O yet
  int parameterCount_ = 0;
  std::array<int, maxParameters> parameters_{};
  int mouseBytesLeft_ = 0;
  int utf8BytesLeft_ = 0;
  int utf8Length_ = 0;
  int codePoint_ = 0;
  unsigned char leadByte_ = 0;
};

// What a key source reports when asked for the next byte within a time limit.
struct Arrival {
  enum class Kind : std::uint8_t { byte, timedOut, failed };
  Kind kind;
  unsigned char byte = 0;
};

// How long a lone Esc waits to see whether a sequence follows it: long enough
// for the rest of a key's bytes to arrive, short enough to feel immediate.
inline constexpr int escDelayMilliseconds = 25;
inline constexpr int noTimeLimit = -1;

// Reads one key press from nextByte(timeLimitMilliseconds), which blocks for at
// most that long and reads a single byte, so that what follows stays queued.
// Empty if the source fails.
template <typename Source> std::optional<Key> readKey(Source &&nextByte) {
  KeyDecoder decoder;
  for (;;) {
    const Arrival arrival = nextByte(decoder.midKey() ? escDelayMilliseconds : noTimeLimit);
    std::optional<Key> key;
    switch (arrival.kind) {
    case Arrival::Kind::byte: key = decoder.feed(arrival.byte); break;
    case Arrival::Kind::timedOut: key = decoder.timeOut(); break;
    case Arrival::Kind::failed: return std::nullopt;
    }
    if (key) {
      return key;
    }
  }
}

} // namespace terminal
