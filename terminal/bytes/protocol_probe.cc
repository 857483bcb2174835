#include "terminal/bytes/protocol_probe.h"

namespace terminal::bytes {

void ProtocolProbe::decide() {
  if (answer_ == Answer::unknown) {
    answer_ = flagsThenAttributes_ ? Answer::speaks : Answer::doesNot;
  }
}

void ProtocolProbe::timedOut(std::chrono::milliseconds sinceAsked) {
  if (sinceAsked >= answerTime) {
    decide();
  }
  if (sinceAsked >= lateReplyTime) {
    settled_ = true;
  }
}

// ESC [ ? flags u, ESC [ ? attributes c, or ESC [ row ; column R, the last.
bool ProtocolProbe::claimReply(const Event &event, std::chrono::milliseconds sinceAsked) {
  timedOut(sinceAsked);
  if (settled_) {
    return false;
  }
  switch (event.kind) {
  case Event::Kind::flags: flags_ = true; return true;
  case Event::Kind::attributes: flagsThenAttributes_ = flags_; return true;
  case Event::Kind::position:
    decide();
    settled_ = true; // nothing is on its way any more
    return true;
  default: return false;
  }
}

TimeLimit ProtocolProbe::timeLimit() const {
  if (settled_) {
    return std::nullopt;
  }
  return answered() ? lateReplyTime : answerTime;
}

} // namespace terminal::bytes
