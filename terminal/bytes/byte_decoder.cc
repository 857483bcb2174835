#include "terminal/bytes/byte_decoder.h"

#include "terminal/bytes/key_tables.h"
#include "terminal/bytes/sequences.h"
#include "terminal/streams/unicode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace terminal::bytes {

namespace {

using unicode::continuationsAfter;
using unicode::isContinuation;

constexpr unsigned char bel = 0x07;
constexpr int largestModifier = 9999;
constexpr int largestLoneModifier = 16; // Shift, Alt, Ctrl and Meta in xterm's numbering
constexpr int pressEvent = 1;           // kitty's event types: 1 press, 2 repeat, 3 release
constexpr int releaseEvent = 3;
constexpr std::string_view pasteEnd = "\x1b[201~";
constexpr int pasteStartNumber = 200;
constexpr int modifyOtherKeysNumber = 27;
constexpr int x10MouseBytes = 3; // button, column and row after ESC [ M
constexpr int sunFields = 2;     // the key's number and xterm's modifier
constexpr int aixFields = 1;     // the key's number alone

// The fields of a key sequence by what they hold, ESC [ number:shifted ;
// modifier:event ... final, where kitty's protocol and xterm put them.
class KeyFields {
public:
  explicit KeyFields(const CsiParameters &parameters) : p_(parameters) {}

  // The key's code or number, or an older form's lone modifier; `missing`
  // when none was written.
  [[nodiscard]] int number(int missing = 0) const { return p_.at(0, 0, missing); }
  [[nodiscard]] int shiftedCode() const { return p_.at(0, 1); }
  [[nodiscard]] int modifier() const { return p_.at(1); }
  [[nodiscard]] int event() const { return p_.at(1, 1, pressEvent); }
  // xterm's modifyOtherKeys, ESC [ 27 ; modifier ; code ~.
  [[nodiscard]] int otherKeyCode() const { return p_.at(2); }

private:
  const CsiParameters &p_;
};

// The modifiers of field 1 of a key sequence.
Modifiers fieldModifiers(const CsiParameters &parameters) {
  return modifiersFromParameter(std::min(KeyFields(parameters).modifier(), largestModifier));
}

// The numbers of ESC [ ... final by their form. A first number above 1 with
// a modifier after it is a report, such as the cursor's place.
SentNumbers csiNumbers(const CsiParameters &parameters) {
  const KeyFields fields(parameters);
  const int count = parameters.fieldCount();
  if (count == 0) {
    return {};
  }
  if (count <= 2 && fields.number(1) <= 1) {
    return {.form = Numbers::modifierField, .modifiers = fieldModifiers(parameters)};
  }
  if (count == 1 && fields.number() <= largestLoneModifier) {
    return {.form = Numbers::loneModifier, .modifiers = modifiersFromParameter(fields.number())};
  }
  return {.form = Numbers::other, .modifiers = {}};
}

// ESC O's one number is the modifier, written alone or after "1;"; none
// written holds none.
SentNumbers ss3Numbers(int modifier) {
  return {.form = Numbers::modifierField, .modifiers = modifiersFromParameter(modifier)};
}

std::optional<Key> withHeld(std::optional<Key> key, Modifiers held) { return key ? key->with(held) : key; }

// The bytes a terminal string may hold: text, UTF-8, and the format effectors.
bool belongsInString(unsigned char byte) { return (byte >= 0x08 && byte <= 0x0D) || byte >= 0x20; }

} // namespace

std::optional<Event> ByteDecoder::feed(unsigned char byte) {
  bytes_ += static_cast<char>(byte);
  (void)read(byte);
  return std::exchange(finished_, std::nullopt);
}

std::optional<Event> ByteDecoder::timedOut() {
  (void)expire();
  return std::exchange(finished_, std::nullopt);
}

std::string ByteDecoder::takeUnfinished() {
  state_ = State::ground;
  leadingEsc_ = {};
  return std::exchange(bytes_, std::string());
}

std::optional<Key> ByteDecoder::read(unsigned char byte) {
  switch (state_) {
  case State::ground: return ground(byte);
  case State::escape: return afterEscape(byte);
  case State::csi: return inCsi(byte);
  case State::linuxFunction: return inLinuxFunction(byte);
  case State::ss3: return inSs3(byte);
  case State::mouse:
    if (--mouseBytesLeft_ == 0) {
      return finish(std::nullopt);
    }
    return std::nullopt;
  case State::utf8: return inUtf8(byte);
  case State::string: return inString(byte);
  case State::stringEscape: return inStringEscape(byte);
  case State::paste: return inPaste(byte);
  }
  return std::nullopt;
}

TimeLimit ByteDecoder::timeLimit() const {
  switch (state_) {
  case State::ground: return std::nullopt;
  case State::string: return emptySequence_ ? escDelay : stringPause;
  case State::stringEscape:
  case State::paste: return stringPause;
  default: return escDelay;
  }
}

std::optional<Key> ByteDecoder::expire() {
  switch (state_) {
  case State::escape: return character(esc);
  case State::csi:
  case State::ss3:
  case State::string:
    if (emptySequence_) {
      return finish(Key::character(introducer_, terminal::alt)); // ESC [ alone is Alt+[
    }
    break;
  case State::utf8: return character(leadByte_);
  case State::mouse:
    if (mouseBytesLeft_ == x10MouseBytes) {
      return letterKey('M'); // ESC [ M alone: SCO's F1
    }
    break;
  default: break;
  }
  // What is left is a sequence, string or paste cut short: it stands for nothing.
  return drop();
}

std::optional<Key> ByteDecoder::ground(unsigned char byte) {
  if (byte == esc) {
    state_ = State::escape;
    return std::nullopt;
  }
  const int continuations = continuationsAfter(byte);
  if (continuations == 0) {
    // ASCII, or a byte no UTF-8 character starts with: taken as Latin-1.
    return character(byte);
  }
  state_ = State::utf8;
  leadByte_ = byte;
  utf8Length_ = continuations + 1;
  utf8BytesLeft_ = continuations;
  codePoint_ = byte & (0x3F >> continuations);
  return std::nullopt;
}

std::optional<Key> ByteDecoder::afterEscape(unsigned char byte) {
  switch (byte) {
  case '[': startSequence(State::csi, byte); return std::nullopt;
  case 'O': startSequence(State::ss3, byte); return std::nullopt;
  case ']': // OSC
  case 'P': // DCS
  case 'X': // SOS
  case '^': // PM
  case '_': // APC
    startSequence(State::string, byte);
    return std::nullopt;
  case esc:
    // ESC ESC is Alt held with Esc or with the key whose sequence follows.
    leadingEsc_ = terminal::alt;
    return std::nullopt;
  default:
    state_ = State::ground;
    leadingEsc_ = terminal::alt;
    return ground(byte);
  }
}

void ByteDecoder::startSequence(State state, unsigned char introducer) {
  state_ = state;
  introducer_ = introducer;
  intermediate_ = false;
  emptySequence_ = true;
  parameters_.clear();
  ss3Modifier_ = 0;
}

std::optional<Key> ByteDecoder::inCsi(unsigned char byte) {
  const bool first = emptySequence_;
  emptySequence_ = false;
  if (first && byte == '[') {
    state_ = State::linuxFunction;
    return std::nullopt;
  }
  // rxvt ends Shift+key with '$' in place of a final byte, after its one
  // number; otherwise '$' is an intermediate, as in the mode reports
  // ESC [ ? n ; v $ y and ESC [ n ; v $ y.
  const bool rxvtFinal = byte == '$' && !parameters_.hasMarker() && parameters_.fieldCount() <= 1;
  if ((byte >= 0x40 && byte <= 0x7E) || rxvtFinal) {
    return finishCsi(byte);
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    parameters_.add(byte);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true; // a report or a reply, not a key
  } else {
    return abandon(byte);
  }
  return std::nullopt;
}

// One handler per kind of final byte. A private marker, an intermediate or
// a release event makes the sequence something other than a key press.
std::optional<Key> ByteDecoder::finishCsi(unsigned char final) {
  const CsiParameters &p = parameters_;
  const KeyFields fields(p);
  if (intermediate_ || p.hasMarker() || p.malformed()) {
    return reply(final);
  }
  if (fields.event() == releaseEvent) {
    return finishAs(Event::Kind::release);
  }
  if (final == 'R' && p.fieldCount() > 0 && !p.hasSubFields()) {
    // ESC [ row ; column R: a modified F3 too when its row is 1.
    const std::optional<Key> f3 = letterKey(final);
    finished_->kind = Event::Kind::position;
    return f3;
  }
  switch (final) {
  case 'u': return keyReport(fields.number(), fields.shiftedCode());
  case '~':
    if (fields.number() == modifyOtherKeysNumber && p.fieldCount() >= 3) {
      return keyReport(fields.otherKeyCode(), 0);
    }
    if (fields.number() == pasteStartNumber) {
      state_ = State::paste;
      pasteEndMatched_ = 0;
      return std::nullopt;
    }
    return numberedKey(final);
  case '@':
    if (p.fieldCount() == 0) {
      return letterKey(final); // the Hurd's Insert; after a number, rxvt's Ctrl+Shift
    }
    return numberedKey(final);
  case '$':
  case '^': return numberedKey(final);
  case 'z': return otherUnixKey(keyForNumber(final, fields.number()), sunFields);
  case 'q': return otherUnixKey(keyForNumber(final, fields.number()), aixFields);
  case '_': return finish(consoleRecord());
  case 'M':
    if (p.fieldCount() == 0) {
      // An X10 mouse report: three raw bytes of button and position follow.
      state_ = State::mouse;
      mouseBytesLeft_ = x10MouseBytes;
      return std::nullopt;
    }
    return finish(std::nullopt);
  default: return letterKey(final);
  }
}

// The replies to the questions asked at the start: ESC [ ? flags u and
// ESC [ ? attributes c, with numbers alone. The rest is no key press.
std::optional<Key> ByteDecoder::reply(unsigned char final) {
  const CsiParameters &p = parameters_;
  if (!intermediate_ && !p.malformed() && !p.hasSubFields() && p.marker() == '?') {
    if (final == 'u') {
      return finishAs(Event::Kind::flags);
    }
    if (final == 'c') {
      return finishAs(Event::Kind::attributes);
    }
  }
  return finish(std::nullopt);
}

// Windows Terminal's win32-input-mode, ESC [ Vk ; Sc ; Uc ; Kd ; Cs ; Rc _,
// is the console's key record as text: virtual key, scan code, character
// (one UTF-16 unit), 1 down or 0 up, control-key state, repeat count. The
// console's own decoder reads it, so a key counts as it does on Windows; the
// scan code and the repeat count play no part (a held key is one press).
std::optional<Key> ByteDecoder::consoleRecord() {
  constexpr int largestUnit = 0xFFFF;
  enum class Field : std::uint8_t { virtualKey, scanCode, character, keyDown, controlKeys };
  const auto field = [this](Field named) { return parameters_.at(static_cast<int>(named)); };
  const records::ConsoleRecord record{
      .keyDown = field(Field::keyDown) != 0,
      .virtualKey = static_cast<std::uint16_t>(std::min(field(Field::virtualKey), largestUnit)),
      .character = static_cast<char16_t>(std::min(field(Field::character), largestUnit)),
      .controlKeys = static_cast<std::uint32_t>(field(Field::controlKeys)),
  };
  return consoleKeys_.feed(record);
}

// The modifiers of a CSI key sequence: its field 1, and Alt for a leading Esc.
Modifiers ByteDecoder::heldModifiers() const { return fieldModifiers(parameters_) | leadingEsc_; }

// A key reported by its code: kitty's ESC [ code:shifted ; m u, or xterm's
// ESC [ 27 ; m ; code ~. The modifiers are those of field 1.
std::optional<Key> ByteDecoder::keyReport(int code, int shiftedCode) {
  const Modifiers modifiers = heldModifiers();
  const std::optional<Key> kitty = keyForKittyNumber(code);
  if (kitty && kitty->kind == Key::Kind::special) {
    return finish(kitty->with(modifiers));
  }
  int typed = code;
  if (kitty) {
    typed = kitty->codePoint; // the character its classic form types
  } else if (isKittyNumber(code) || code <= 0 || !unicode::isScalarValue(code)) {
    return finish(std::nullopt); // a modifier or lock key alone, a media key
  }
  if (typed == '\t' && modifiers.shift) {
    // Shift+Tab is back-tab, with Ctrl or Alt too, as ESC ESC [ Z and the console give it.
    return finish(Key::named(SpecialKey::backTab, modifiers));
  }
  if (modifiers.shift && shiftedCode > 0 && unicode::isScalarValue(shiftedCode)) {
    typed = shiftedCode;
  } else if (modifiers.shift && typed >= 'a' && typed <= 'z') {
    typed -= 'a' - 'A';
  }
  if (modifiers.ctrl) {
    typed = controlCharacter(typed);
  }
  return finish(Key::character(typed, {.alt = modifiers.alt}));
}

// ESC [ n ~ and rxvt's $ ^ @, with the modifiers of field 1 as well.
std::optional<Key> ByteDecoder::numberedKey(unsigned char final) {
  return finish(withHeld(keyForNumber(final, KeyFields(parameters_).number()), heldModifiers()));
}

// Sun's ESC [ n z and AIX's ESC [ n q. xterm's Sun mode writes a modifier
// as field 1, as on its other numbered keys; AIX numbers its modified keys
// apart, so a second field there is some other sequence.
std::optional<Key> ByteDecoder::otherUnixKey(std::optional<Key> numbered, int mostFields) {
  if (!numbered || parameters_.fieldCount() > mostFields) {
    return finish(std::nullopt);
  }
  return finish(numbered->with(heldModifiers()));
}

std::optional<Key> ByteDecoder::letterKey(unsigned char final) {
  return finish(withHeld(keyForFinal(Introducer::csi, final, csiNumbers(parameters_)), leadingEsc_));
}

std::optional<Key> ByteDecoder::inLinuxFunction(unsigned char byte) {
  if (const auto key = keyForFinal(Introducer::linuxConsole, byte, {})) {
    return finish(key->with(leadingEsc_));
  }
  return abandon(byte);
}

std::optional<Key> ByteDecoder::inSs3(unsigned char byte) {
  emptySequence_ = false;
  if (byte >= '0' && byte <= '9') {
    ss3Modifier_ = std::min(ss3Modifier_ * 10 + (byte - '0'), largestModifier);
    return std::nullopt;
  }
  if (byte == ';') {
    ss3Modifier_ = 0; // ESC O 1 ; 5 A: only the modifier after ';' counts
    return std::nullopt;
  }
  if (const auto key = keyForFinal(Introducer::ss3, byte, ss3Numbers(ss3Modifier_))) {
    return finish(key->with(leadingEsc_));
  }
  return abandon(byte);
}

std::optional<Key> ByteDecoder::inUtf8(unsigned char byte) {
  if (!isContinuation(byte)) {
    // The character was cut short; the new byte starts the next key.
    drop();
    return readAfresh(byte);
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8BytesLeft_ > 0) {
    return std::nullopt;
  }
  return character(unicode::isValidUtf8(codePoint_, utf8Length_) ? codePoint_
                                                                 : unicode::replacementCharacter);
}

// A terminal string (OSC, DCS, SOS, PM, APC) is a reply, never a key: it is
// read to its end, ESC \ or for OSC also BEL, and nothing of it is kept. A
// byte that has no place in a string cuts it short and is read afresh.
std::optional<Key> ByteDecoder::inString(unsigned char byte) {
  emptySequence_ = false;
  if (byte == esc) {
    state_ = State::stringEscape;
    return std::nullopt;
  }
  if (byte == bel && introducer_ == ']') {
    return finish(std::nullopt);
  }
  if (belongsInString(byte)) {
    return std::nullopt;
  }
  drop();
  return readAfresh(byte);
}

// ESC \ ends the string; any other ESC sequence cuts it short and is a key.
std::optional<Key> ByteDecoder::inStringEscape(unsigned char byte) {
  if (byte == '\\') {
    return finish(std::nullopt);
  }
  drop();
  bytes_ = {static_cast<char>(esc), static_cast<char>(byte)};
  state_ = State::escape;
  return afterEscape(byte);
}

// A bracketed paste is skipped whole, up to its end marker ESC [ 201 ~.
std::optional<Key> ByteDecoder::inPaste(unsigned char byte) {
  if (byte == static_cast<unsigned char>(pasteEnd[static_cast<std::size_t>(pasteEndMatched_)])) {
    if (++pasteEndMatched_ == static_cast<int>(pasteEnd.size())) {
      return finishAs(Event::Kind::paste);
    }
  } else {
    pasteEndMatched_ = byte == esc ? 1 : 0;
  }
  return std::nullopt;
}

// A sequence broken by a byte that has no place in it is dropped. A printable
// byte is taken as the broken sequence's end; any other byte (an Esc, a
// control key, the start of a character) is read afresh.
std::optional<Key> ByteDecoder::abandon(unsigned char byte) {
  drop();
  if (byte >= 0x20 && byte < 0x7F) {
    return std::nullopt;
  }
  return readAfresh(byte);
}

std::optional<Key> ByteDecoder::readAfresh(unsigned char byte) {
  bytes_.assign(1, static_cast<char>(byte));
  return ground(byte);
}

std::optional<Key> ByteDecoder::character(int codePoint) {
  return finish(Key::character(codePoint, leadingEsc_));
}

std::optional<Key> ByteDecoder::finish(std::optional<Key> key) {
  return finishAs(key ? Event::Kind::press : Event::Kind::report, key);
}

std::optional<Key> ByteDecoder::finishAs(Event::Kind kind, std::optional<Key> key) {
  finished_ = Event{.kind = kind, .key = key, .bytes = std::exchange(bytes_, std::string())};
  state_ = State::ground;
  leadingEsc_ = {};
  return key;
}

std::optional<Key> ByteDecoder::drop() {
  bytes_.clear();
  state_ = State::ground;
  leadingEsc_ = {};
  return std::nullopt;
}

} // namespace terminal::bytes
