#pragma once

#include "terminal/bytes/csi_parameters.h"
#include "terminal/keys.h"
#include "terminal/records/key_decoder.h"

#include <cstdint>
#include <optional>

namespace terminal::bytes {

// How long a lone Esc waits to see whether a sequence follows it: long enough
// for the rest of a key's bytes to arrive, short enough to feel immediate.
inline constexpr int escDelayMilliseconds = 25;
// How long a terminal string or a paste may pause before it counts as cut
// short. A reply comes in one burst; this leaves room for a slow link.
inline constexpr int stringPauseMilliseconds = 500;
inline constexpr int noTimeLimit = -1;

// Turns the bytes a terminal sends into key presses, one byte at a time, as
// terminal.h lists them; key_tables.h names the keys. It does no I/O and
// knows no clock: the caller feeds each byte as it arrives and calls
// timeOut() when timeLimit() has passed with no byte. Every call yields at
// most one key, and a key always leaves the decoder idle, so a wait that
// stops at the first key has read nothing of the next one. What is not a key
// press (reports, replies, pastes, releases) is consumed and yields nothing.
class KeyDecoder {
public:
  std::optional<Key> feed(unsigned char byte);
  std::optional<Key> timeOut();

  // Milliseconds to wait for the next byte, or noTimeLimit between keys.
  [[nodiscard]] int timeLimit() const;
  [[nodiscard]] bool midKey() const { return state_ != State::ground; }

private:
  enum class State : std::uint8_t {
    ground,
    escape,
    csi,
    linuxFunction,
    ss3,
    mouse,
    utf8,
    string,
    stringEscape,
    paste
  };

  std::optional<Key> ground(unsigned char byte);
  std::optional<Key> afterEscape(unsigned char byte);
  std::optional<Key> inCsi(unsigned char byte);
  std::optional<Key> inLinuxFunction(unsigned char byte);
  std::optional<Key> inSs3(unsigned char byte);
  std::optional<Key> inUtf8(unsigned char byte);
  std::optional<Key> inString(unsigned char byte);
  std::optional<Key> inStringEscape(unsigned char byte);
  std::optional<Key> inPaste(unsigned char byte);
  std::optional<Key> finishCsi(unsigned char final);
  std::optional<Key> keyReport(int code, int shiftedCode);
  [[nodiscard]] Modifiers heldModifiers() const;
  std::optional<Key> numberedKey(unsigned char final);
  std::optional<Key> letterKey(unsigned char final);
  std::optional<Key> consoleRecord();
  std::optional<Key> abandon(unsigned char byte);
  std::optional<Key> character(int codePoint);
  std::optional<Key> finish(std::optional<Key> key);
  void startSequence(State state, unsigned char introducer);

  State state_ = State::ground;
  Modifiers leadingEsc_;       // Alt, when an Esc came before the key
  bool intermediate_ = false;  // the CSI has a byte no key press carries
  bool emptySequence_ = false; // nothing has come after the introducer yet
  unsigned char introducer_ = 0;
  CsiParameters parameters_;
  int ss3Modifier_ = 0;
  int mouseBytesLeft_ = 0;
  int pasteEndMatched_ = 0;
  int utf8BytesLeft_ = 0;
  int utf8Length_ = 0;
  int codePoint_ = 0;
  unsigned char leadByte_ = 0;
  records::KeyDecoder consoleKeys_; // holds the first half of a surrogate pair
};

// What a key source reports when asked for the next byte within a time limit.
struct Arrival {
  enum class Kind : std::uint8_t { byte, timedOut, failed };
  Kind kind;
  unsigned char byte = 0;
};

// Decodes one key press from nextByte(timeLimitMilliseconds), which blocks
// for at most that long and reads a single byte, so that what follows stays
// queued. Empty if the source fails.
template <typename Source> std::optional<Key> decodeKey(Source &&nextByte) {
  KeyDecoder decoder;
  for (;;) {
    const Arrival arrival = nextByte(decoder.timeLimit());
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

} // namespace terminal::bytes
