#include "terminal/bytes/byte_decoder.h"

#include "terminal/bytes/sequences.h"
#include "terminal/streams/unicode.h"

#include <string>
#include <string_view>
#include <utility>

namespace terminal::bytes {

namespace {

using unicode::continuationsAfter;
using unicode::isContinuation;

constexpr unsigned char bel = 0x07;
constexpr std::string_view pasteEnd = "\x1b[201~";
constexpr int x10MouseBytes = 3; // button, column and row after ESC [ M

// The bytes a terminal string may hold: text, UTF-8, and the format effectors.
bool belongsInString(unsigned char byte) { return (byte >= 0x08 && byte <= 0x0D) || byte >= 0x20; }

} // namespace

std::optional<Event> ByteDecoder::feed(unsigned char byte) {
  bytes_ += static_cast<char>(byte);
  return std::visit([this, byte](auto &state) { return read(state, byte); }, state_);
}

std::optional<Event> ByteDecoder::timedOut() {
  return std::visit([this](auto &state) { return timedOut(state); }, state_);
}

TimeLimit ByteDecoder::timeLimit() const {
  if (std::holds_alternative<Ground>(state_)) {
    return std::nullopt;
  }
  if (const auto *string = std::get_if<String>(&state_)) {
    return string->empty ? escDelay : stringPause;
  }
  if (std::holds_alternative<StringEscape>(state_) || std::holds_alternative<Paste>(state_)) {
    return stringPause;
  }
  return escDelay;
}

// An introducer alone: Alt with that key (ESC [ alone is Alt+[).
std::optional<Event> ByteDecoder::altWith(unsigned char introducer) {
  return finish(Event::Kind::press, Key::character(introducer, terminal::alt));
}

std::optional<Event> ByteDecoder::timedOut(Escape & /*escape*/) { return character(esc); }

std::optional<Event> ByteDecoder::timedOut(Csi &csi) { return csi.empty ? altWith('[') : drop(); }

std::optional<Event> ByteDecoder::timedOut(Ss3 &ss3) { return ss3.empty ? altWith('O') : drop(); }

std::optional<Event> ByteDecoder::timedOut(String &string) {
  return string.empty ? altWith(string.introducer) : drop();
}

std::optional<Event> ByteDecoder::timedOut(Utf8 &utf8) { return character(utf8.lead); }

std::optional<Event> ByteDecoder::timedOut(Mouse &mouse) {
  if (mouse.bytesLeft != x10MouseBytes) {
    return drop();
  }
  // ESC [ M alone: SCO's F1.
  const std::optional<Key> f1 = keyForFinal(Introducer::csi, 'M', CsiParameters{});
  return pressOrReport(f1 ? f1->with(leadingEsc_) : f1);
}

std::optional<Event> ByteDecoder::read(Ground & /*ground*/, unsigned char byte) { return ground(byte); }

std::optional<Event> ByteDecoder::ground(unsigned char byte) {
  if (byte == esc) {
    state_ = Escape{};
    return std::nullopt;
  }
  const int continuations = continuationsAfter(byte);
  if (continuations == 0) {
    // ASCII, or a byte no UTF-8 character starts with: read as Latin-1.
    return character(byte);
  }
  state_ = Utf8{.lead = byte,
                .length = continuations + 1,
                .bytesLeft = continuations,
                .codePoint = byte & (0x3F >> continuations)};
  return std::nullopt;
}

std::optional<Event> ByteDecoder::read(Escape & /*escape*/, unsigned char byte) { return afterEscape(byte); }

std::optional<Event> ByteDecoder::afterEscape(unsigned char byte) {
  switch (byte) {
  case '[': state_ = Csi{}; return std::nullopt;
  case 'O': state_ = Ss3{}; return std::nullopt;
  case ']': // OSC
  case 'P': // DCS
  case 'X': // SOS
  case '^': // PM
  case '_': // APC
    state_ = String{.introducer = byte};
    return std::nullopt;
  case esc:
    // ESC ESC is Alt held with Esc or with the key whose sequence follows.
    leadingEsc_ = terminal::alt;
    return std::nullopt;
  default:
    state_ = Ground{};
    leadingEsc_ = terminal::alt;
    return ground(byte);
  }
}

std::optional<Event> ByteDecoder::read(Csi &csi, unsigned char byte) {
  const bool first = std::exchange(csi.empty, false);
  if (first && byte == '[') {
    state_ = LinuxFunction{};
    return std::nullopt;
  }
  ControlSequence &sequence = csi.sequence;
  // rxvt ends Shift+key with '$' in place of a final byte, after its one
  // number; otherwise '$' is an intermediate, as in the mode reports
  // ESC [ ? n ; v $ y and ESC [ n ; v $ y.
  const bool rxvtFinal =
      byte == '$' && !sequence.parameters.hasMarker() && sequence.parameters.fieldCount() <= 1;
  if ((byte >= 0x40 && byte <= 0x7E) || rxvtFinal) {
    sequence.final = byte;
    return complete(sequence);
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    sequence.parameters.add(byte);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    sequence.intermediate = true;
  } else {
    return abandon(byte);
  }
  return std::nullopt;
}

std::optional<Event> ByteDecoder::read(LinuxFunction & /*linuxFunction*/, unsigned char byte) {
  return complete(ControlSequence{.introducer = Introducer::linuxConsole, .final = byte});
}

std::optional<Event> ByteDecoder::read(Ss3 &ss3, unsigned char byte) {
  ss3.empty = false;
  if (byte >= '0' && byte <= '9') {
    ss3.sequence.parameters.add(byte);
    return std::nullopt;
  }
  if (byte == ';') {
    ss3.sequence.parameters.clear(); // ESC O 1 ; 5 A: only the number after ';' counts
    return std::nullopt;
  }
  ss3.sequence.final = byte;
  return complete(ss3.sequence);
}

// What the sequence is read as, and the state that follows. The sequence
// lives in the state, which ends here: it is not looked at after the reading.
std::optional<Event> ByteDecoder::complete(const ControlSequence &sequence) {
  const unsigned char final = sequence.final;
  const Meaning meaning = meaningOf(sequence);
  if (const auto *finished = std::get_if<Finished>(&meaning)) {
    const std::optional<Key> key = finished->key;
    return finish(finished->kind, key ? key->with(leadingEsc_) : key);
  }
  if (std::holds_alternative<PasteFollows>(meaning)) {
    state_ = Paste{};
    return std::nullopt;
  }
  if (std::holds_alternative<MouseFollows>(meaning)) {
    state_ = Mouse{.bytesLeft = x10MouseBytes};
    return std::nullopt;
  }
  if (const auto *record = std::get_if<records::ConsoleRecord>(&meaning)) {
    return pressOrReport(consoleKeys_.feed(*record)); // the record's own control keys say what is held
  }
  return abandon(final);
}

std::optional<Event> ByteDecoder::read(Mouse &mouse, unsigned char /*byte*/) {
  return --mouse.bytesLeft == 0 ? pressOrReport(std::nullopt) : std::nullopt;
}

std::optional<Event> ByteDecoder::read(Utf8 &utf8, unsigned char byte) {
  if (!isContinuation(byte)) {
    // The character was cut short; the new byte starts the next key.
    drop();
    return readAfresh(byte);
  }
  utf8.codePoint = (utf8.codePoint << 6) | (byte & 0x3F);
  if (--utf8.bytesLeft > 0) {
    return std::nullopt;
  }
  return character(unicode::isValidUtf8(utf8.codePoint, utf8.length) ? utf8.codePoint
                                                                     : unicode::replacementCharacter);
}

// A terminal string (OSC, DCS, SOS, PM, APC) is a reply, never a key: it is
// read to its end, ESC \ or for OSC also BEL, and nothing of it is kept. A
// byte that has no place in a string cuts it short and is read afresh.
std::optional<Event> ByteDecoder::read(String &string, unsigned char byte) {
  string.empty = false;
  if (byte == esc) {
    state_ = StringEscape{};
    return std::nullopt;
  }
  if (byte == bel && string.introducer == ']') {
    return pressOrReport(std::nullopt);
  }
  if (belongsInString(byte)) {
    return std::nullopt;
  }
  drop();
  return readAfresh(byte);
}

// ESC \ ends the string; any other ESC sequence cuts it short and is a key.
std::optional<Event> ByteDecoder::read(StringEscape & /*stringEscape*/, unsigned char byte) {
  if (byte == '\\') {
    return pressOrReport(std::nullopt);
  }
  drop();
  bytes_ = {static_cast<char>(esc), static_cast<char>(byte)};
  state_ = Escape{};
  return afterEscape(byte);
}

// A bracketed paste is skipped whole, up to its end marker ESC [ 201 ~.
std::optional<Event> ByteDecoder::read(Paste &paste, unsigned char byte) {
  if (byte == static_cast<unsigned char>(pasteEnd[paste.endMatched])) {
    if (++paste.endMatched == pasteEnd.size()) {
      return finish(Event::Kind::paste);
    }
  } else {
    paste.endMatched = byte == esc ? 1 : 0;
  }
  return std::nullopt;
}

// A sequence broken by a byte that has no place in it is dropped. A printable
// byte ends the broken sequence; any other byte (an Esc, a control key, the
// start of a character) is read afresh.
std::optional<Event> ByteDecoder::abandon(unsigned char byte) {
  drop();
  if (byte >= 0x20 && byte < 0x7F) {
    return std::nullopt;
  }
  return readAfresh(byte);
}

std::optional<Event> ByteDecoder::readAfresh(unsigned char byte) {
  bytes_.assign(1, static_cast<char>(byte));
  return ground(byte);
}

std::optional<Event> ByteDecoder::character(int codePoint) {
  return finish(Event::Kind::press, Key::character(codePoint, leadingEsc_));
}

std::optional<Event> ByteDecoder::pressOrReport(std::optional<Key> key) {
  return finish(key ? Event::Kind::press : Event::Kind::report, key);
}

std::optional<Event> ByteDecoder::finish(Event::Kind kind, std::optional<Key> key) {
  state_ = Ground{};
  leadingEsc_ = {};
  return Event{.kind = kind, .key = key, .bytes = std::exchange(bytes_, std::string())};
}

std::optional<Event> ByteDecoder::drop() {
  bytes_.clear();
  state_ = Ground{};
  leadingEsc_ = {};
  return std::nullopt;
}

} // namespace terminal::bytes
