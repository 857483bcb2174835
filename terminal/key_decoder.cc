#include "terminal/key_decoder.h"

#include "terminal/special_keys.h"

#include <algorithm>

namespace terminal {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr int replacementCharacter = 0xFFFD;
constexpr int largestParameter = 9999;

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// How many continuation bytes follow a UTF-8 lead byte, or 0 if it leads none.
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 1;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 2;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 3;
  }
  return 0;
}

bool isValidCodePoint(int codePoint, int length) {
  constexpr std::array<int, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint >= smallest.at(static_cast<std::size_t>(length)) && codePoint <= 0x10FFFF && !surrogate;
}

// A keypad key in application mode (ESC O p is 0), which types a character.
std::optional<int> keypadCharacter(unsigned char final) {
  if (final >= 'j' && final <= 'y') {
    return "*+,-./0123456789"[final - 'j'];
  }
  if (final == 'M') {
    return '\r';
  }
  if (final == 'X') {
    return '=';
  }
  return std::nullopt;
}

} // namespace

std::optional<Key> KeyDecoder::feed(unsigned char byte) {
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
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::timeOut() {
  const State timedOut = state_;
  state_ = State::ground;
  switch (timedOut) {
  case State::escape: return finish(alt_ ? Key::special(esc) : Key::character(esc));
  case State::csi:
    if (emptySequence_) {
      return finish(Key::special('['));
    }
    break;
  case State::ss3:
    if (emptySequence_) {
      return finish(Key::special('O'));
    }
    break;
  case State::utf8: return character(leadByte_);
  default: break;
  }
  // What is left is a sequence cut short: it stands for no key.
  return finish(std::nullopt);
}

std::optional<Key> KeyDecoder::ground(unsigned char byte) {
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

std::optional<Key> KeyDecoder::afterEscape(unsigned char byte) {
  switch (byte) {
  case '[': startSequence(State::csi); return std::nullopt;
  case 'O': startSequence(State::ss3); return std::nullopt;
  case esc:
    // ESC ESC is Alt held with Esc or with the key whose sequence follows.
    alt_ = true;
    return std::nullopt;
  default:
    state_ = State::ground;
    alt_ = true;
    return ground(byte);
  }
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  unusual_ = false;
  emptySequence_ = true;
  parameterCount_ = 0;
  parameters_.fill(0);
}

void KeyDecoder::addDigit(unsigned char digit) {
  if (parameterCount_ == 0) {
    parameterCount_ = 1;
  }
  if (parameterCount_ <= maxParameters) {
    int &parameter = parameters_.at(static_cast<std::size_t>(parameterCount_ - 1));
    parameter = std::min(parameter * 10 + (digit - '0'), largestParameter);
  }
}

std::optional<Key> KeyDecoder::inCsi(unsigned char byte) {
  const bool first = emptySequence_;
  emptySequence_ = false;
  if (first && byte == '[') {
    state_ = State::linuxFunction;
    return std::nullopt;
  }
  if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
    return finishCsi(byte); // rxvt ends Shift+key with '$' in place of a final byte
  }
  if (byte >= '0' && byte <= '9') {
    addDigit(byte);
  } else if (byte == ';') {
    parameterCount_ = std::min(std::max(parameterCount_, 1) + 1, maxParameters + 1);
  } else if (byte >= 0x20 && byte <= 0x3F) {
    unusual_ = true; // ':', a private marker or an intermediate: a report, not a key
  } else {
    return abandon(byte);
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::finishCsi(unsigned char final) {
  state_ = State::ground;
  if (unusual_) {
    return finish(std::nullopt);
  }
  if (final == 'M' && parameterCount_ == 0) {
    // An X10 mouse report: three raw bytes of button and position follow.
    state_ = State::mouse;
    mouseBytesLeft_ = 3;
    return std::nullopt;
  }
  Modifiers modifiers = modifiersFromParameter(parameterCount_ >= 2 ? parameters_[1] : 0);
  modifiers.alt = modifiers.alt || alt_;
  std::optional<SpecialKey> key;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (const auto numbered = keyForNumber(parameters_[0])) {
      key = numbered->key;
      modifiers.shift = modifiers.shift || numbered->shifted || final == '$' || final == '@';
      modifiers.ctrl = modifiers.ctrl || final == '^' || final == '@';
    }
  } else if (final >= 'a' && final <= 'd') {
    key = keyForFinal(static_cast<unsigned char>(final - 'a' + 'A')); // rxvt Shift+cursor
    modifiers.shift = true;
  } else if (parameterCount_ <= 2 && (parameterCount_ == 0 || parameters_[0] <= 1)) {
    key = keyForFinal(final);
  }
  if (!key) {
    return finish(std::nullopt); // focus, mouse and other reports, unknown keys
  }
  return finish(Key::special(secondCode(*key, modifiers)));
}

std::optional<Key> KeyDecoder::inLinuxFunction(unsigned char byte) {
  if (byte >= 'A' && byte <= 'E') {
    const auto key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::f1) + (byte - 'A'));
    return finish(Key::special(secondCode(key, {.alt = alt_})));
  }
  return abandon(byte);
}

std::optional<Key> KeyDecoder::inSs3(unsigned char byte) {
  emptySequence_ = false;
  if (byte >= '0' && byte <= '9') {
    parameters_[0] = std::min(parameters_[0] * 10 + (byte - '0'), largestParameter);
    return std::nullopt;
  }
  if (byte == ';') {
    parameters_[0] = 0; // ESC O 1 ; 5 A: only the modifier after ';' counts
    return std::nullopt;
  }
  state_ = State::ground;
  if (const auto typed = keypadCharacter(byte)) {
    return character(*typed);
  }
  Modifiers modifiers = modifiersFromParameter(parameters_[0]);
  modifiers.alt = modifiers.alt || alt_;
  std::optional<SpecialKey> key = keyForFinal(byte);
  if (!key && byte >= 'a' && byte <= 'd') {
    key = keyForFinal(static_cast<unsigned char>(byte - 'a' + 'A')); // rxvt Ctrl+cursor
    modifiers.ctrl = true;
  }
  if (!key) {
    return abandon(byte);
  }
  return finish(Key::special(secondCode(*key, modifiers)));
}

std::optional<Key> KeyDecoder::inUtf8(unsigned char byte) {
  if (!isContinuation(byte)) {
    // The character was cut short; the new byte starts the next key.
    state_ = State::ground;
    alt_ = false;
    return ground(byte);
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8BytesLeft_ > 0) {
    return std::nullopt;
  }
  state_ = State::ground;
  return character(isValidCodePoint(codePoint_, utf8Length_) ? codePoint_ : replacementCharacter);
}

// A sequence broken by a byte that has no place in it is dropped. A printable
// byte is taken as the broken sequence's end; any other byte (an Esc, a
// control key, the start of a character) is read afresh.
std::optional<Key> KeyDecoder::abandon(unsigned char byte) {
  finish(std::nullopt);
  if (byte >= 0x20 && byte < 0x7F) {
    return std::nullopt;
  }
  return ground(byte);
}

std::optional<Key> KeyDecoder::character(int codePoint) {
  if (alt_) {
    return finish(Key::special(secondCodeForAlt(codePoint)));
  }
  return finish(Key::character(codePoint));
}

std::optional<Key> KeyDecoder::finish(std::optional<Key> key) {
  state_ = State::ground;
  alt_ = false;
  return key;
}

} // namespace terminal
