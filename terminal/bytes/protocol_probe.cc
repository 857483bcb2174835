#include "terminal/bytes/protocol_probe.h"

#include "terminal/bytes/byte_decoder.h"
#include "terminal/bytes/sequences.h"

#include <algorithm>
#include <utility>

namespace terminal::bytes {

namespace {

bool isParameter(unsigned char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

} // namespace

void ProtocolProbe::decide() {
  if (answer_ == Answer::unknown) {
    answer_ = flagsThenAttributes_ ? Answer::speaks : Answer::doesNot;
  }
}

void ProtocolProbe::passTime(int elapsed) {
  if (elapsed >= answerMilliseconds) {
    decide();
  }
  if (elapsed >= lateReplyMilliseconds) {
    settled_ = true;
  }
}

std::string ProtocolProbe::release() {
  state_ = State::typed;
  return std::exchange(maybeReply_, std::string());
}

// ESC [ ? flags u, ESC [ ? attributes c, or ESC [ row ; column R, the last.
void ProtocolProbe::takeReply(unsigned char final) {
  maybeReply_.clear();
  state_ = State::typed;
  if (final == 'u') {
    flags_ = true;
  } else if (final == 'c') {
    flagsThenAttributes_ = flags_;
  } else {
    decide();
    settled_ = true; // nothing is on its way any more
  }
}

// Where a reply goes on with this byte: ESC [, then ? for the flags and the
// attributes or a digit for the position, then their numbers; typed if the
// byte cannot go on one.
ProtocolProbe::State ProtocolProbe::replyAfter(State state, unsigned char byte) {
  switch (state) {
  case State::escape: return byte == '[' ? State::csi : State::typed;
  case State::csi:
    if (byte == '?') {
      return State::marked;
    }
    return isParameter(byte) ? State::position : State::typed;
  case State::marked:
  case State::position: return isParameter(byte) ? state : State::typed;
  case State::typed: break;
  }
  return State::typed;
}

std::string ProtocolProbe::feed(unsigned char byte, int elapsed) {
  passTime(elapsed);
  if (settled_) {
    return release() + static_cast<char>(byte);
  }
  const State next = replyAfter(state_, byte);
  if (next != State::typed) {
    maybeReply_ += static_cast<char>(byte);
    keptAt_ = elapsed;
    state_ = next;
    return {};
  }
  if ((state_ == State::marked && (byte == 'u' || byte == 'c')) ||
      (state_ == State::position && byte == 'R')) {
    takeReply(byte);
    return {};
  }
  if (state_ != State::typed) {
    // Not a reply after all: what was kept was typed, and this byte starts afresh.
    std::string typed = release();
    return typed + feed(byte, elapsed);
  }
  if (byte == esc) {
    maybeReply_ = static_cast<char>(byte);
    keptAt_ = elapsed;
    state_ = State::escape;
    return {};
  }
  return {static_cast<char>(byte)};
}

// A reply comes in one burst: a pause of the Esc delay within one means it
// was typed. The answer's time running out is no such pause, so a reply cut
// there stays one for as long as replies are kept out.
std::string ProtocolProbe::timeOut(int elapsed) {
  passTime(elapsed);
  if (settled_ || elapsed - keptAt_ >= escDelayMilliseconds) {
    return release();
  }
  return {};
}

int ProtocolProbe::timeLimit(int elapsed) const {
  int limit = noTimeLimit;
  if (!settled_) {
    limit = std::max((decided() ? lateReplyMilliseconds : answerMilliseconds) - elapsed, 0);
  }
  if (!maybeReply_.empty()) {
    const int pauseLeft = std::max(keptAt_ + escDelayMilliseconds - elapsed, 0);
    limit = limit == noTimeLimit ? pauseLeft : std::min(limit, pauseLeft);
  }
  return limit;
}

} // namespace terminal::bytes
