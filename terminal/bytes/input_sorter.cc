#include "terminal/bytes/input_sorter.h"

#include <algorithm>
#include <utility>

namespace terminal::bytes {

namespace {

using std::chrono::milliseconds;

// The sooner of two deadlines, either of which may be none.
std::optional<ByteSource::Instant> sooner(std::optional<ByteSource::Instant> a,
                                          std::optional<ByteSource::Instant> b) {
  if (!a || !b) {
    return a ? a : b;
  }
  return std::min(*a, *b);
}

} // namespace

std::chrono::milliseconds InputSorter::sinceAsked(Instant at) const {
  return std::chrono::duration_cast<milliseconds>(at - *askedAt_);
}

std::optional<ByteSource::Instant> InputSorter::probeDeadline() const {
  const TimeLimit limit = probe_.timeLimit();
  if (!probing() || !limit) {
    return std::nullopt;
  }
  return *askedAt_ + *limit;
}

void InputSorter::asked() { askedAt_ = terminal_.now(); }

void InputSorter::queuedNow(std::size_t queued, bool echo) {
  echoMarks_.push_back({.until = bytesRead_ + queued, .echo = echo});
}

bool InputSorter::echoOfLastByte() {
  while (!echoMarks_.empty() && echoMarks_.front().until < bytesRead_) {
    echoMarks_.pop_front();
  }
  return echoMarks_.empty() || echoMarks_.front().echo;
}

// For when nothing has been read lately: the probe learns that its time
// may be up.
void InputSorter::passTime() {
  if (probing()) {
    probe_.timedOut(sinceAsked(terminal_.now()));
  }
}

// One byte or one pause from the terminal, into the decoder: by the
// caller's deadline, or sooner when the decoder's delay since the last byte
// or the probe's time is up. Every moment a key's bytes are told apart by
// the same delay, whatever else is waited for.
Arrival::Kind InputSorter::listen(std::optional<Instant> deadline) {
  const TimeLimit decoderLimit = decoder_.timeLimit();
  const std::optional<Instant> decoderDeadline =
      decoderLimit ? std::optional<Instant>(lastByteAt_ + *decoderLimit) : std::nullopt;
  const std::optional<Instant> soonest = sooner(sooner(deadline, decoderDeadline), probeDeadline());
  TimeLimit limit;
  if (soonest) {
    limit = std::max(milliseconds(0), std::chrono::ceil<milliseconds>(*soonest - terminal_.now()));
  }
  const Arrival arrival = terminal_.readByte(limit);
  const Instant now = terminal_.now();
  switch (arrival.kind) {
  case Arrival::Kind::byte:
    lastByteAt_ = now;
    ++bytesRead_;
    route(decoder_.feed(arrival.byte), now);
    break;
  case Arrival::Kind::timedOut:
    if (decoderDeadline && now >= *decoderDeadline) {
      route(decoder_.timedOut(), now);
    }
    if (probing()) {
      probe_.timedOut(sinceAsked(now));
    }
    break;
  case Arrival::Kind::failed: failed_ = true; break;
  }
  return arrival.kind;
}

// A reply goes to the probe while replies may come; every other event is
// kept, in order, for a wait or the reads.
void InputSorter::route(std::optional<Event> event, Instant at) {
  if (!event) {
    return;
  }
  if (probing() && probe_.claimReply(*event, sinceAsked(at))) {
    if (!speaksTold_ && probe_.answer() == ProtocolProbe::Answer::speaks) {
      speaksTold_ = true;
      toldSpeaks_();
    }
    return;
  }
  const bool echo = echoOfLastByte();
  kept_.push_back({std::move(*event), echo});
}

// The first key press kept; what was kept before it is no key press, and
// the wait's, and dropped.
std::optional<Key> InputSorter::takeKeptKey() {
  while (!kept_.empty()) {
    const std::optional<Key> key = kept_.front().event.key;
    kept_.pop_front();
    if (key) {
      return key;
    }
  }
  return std::nullopt;
}

std::optional<Key> InputSorter::nextKey() {
  std::optional<Key> key = takeKeptKey();
  while (!key && listen(std::nullopt) != Arrival::Kind::failed) {
    key = takeKeptKey();
  }
  if (key) {
    dropEventsBehind();
  }
  return key;
}

// Only so much, not all that may keep coming: the terminal holds back a
// paste the program has not read yet.
void InputSorter::takeArrived(std::size_t count) {
  for (std::size_t taken = 0; taken < count && listen(terminal_.now()) == Arrival::Kind::byte; ++taken) {
  }
}

void InputSorter::awaitLateReplies() {
  while (probing() && listen(std::nullopt) != Arrival::Kind::failed) {
  }
}

// Once no reply can come, what has already arrived is still taken, so that
// the terminal's own line input, which would not show it, gets none of it.
std::optional<InputSorter::Typed> InputSorter::nextTypedWhileProbing() {
  while (kept_.empty()) {
    const bool mayStillCome = probing() || decoder_.midSequence();
    const Arrival::Kind arrival =
        listen(mayStillCome ? std::nullopt : std::optional<Instant>(terminal_.now()));
    if (arrival == Arrival::Kind::failed || (!mayStillCome && arrival != Arrival::Kind::byte)) {
      return std::nullopt;
    }
  }
  return nextTyped();
}

std::optional<InputSorter::Typed> InputSorter::nextTyped() {
  while (kept_.empty()) {
    if (listen(std::nullopt) == Arrival::Kind::failed) {
      return std::nullopt;
    }
  }
  Typed typed = std::move(kept_.front());
  kept_.pop_front();
  return typed;
}

// What has already arrived right behind a key and is no key press (a
// release, a modifier alone, a report, a reply) is the wait's too, so that
// none of it reaches a read: dropped here, up to the first key press, which
// is kept, in order, for what reads next. It never waits: a sequence cut
// short here stays in the decoder.
void InputSorter::dropEventsBehind() {
  for (;;) {
    while (!kept_.empty() && !kept_.front().event.key) {
      kept_.pop_front();
    }
    if (!kept_.empty() || listen(terminal_.now()) != Arrival::Kind::byte) {
      return;
    }
  }
}

} // namespace terminal::bytes
