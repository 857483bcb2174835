#include "terminal/bytes/input_sorter.h"

#include "terminal/bytes/sequences.h"

#include <algorithm>
#include <utility>

namespace terminal::bytes {

namespace {

// The shorter of two time limits, either of which may be none.
int sooner(int a, int b) {
  if (a == noTimeLimit) {
    return b;
  }
  return b == noTimeLimit ? a : std::min(a, b);
}

} // namespace

int InputSorter::millisecondsSince(std::chrono::nanoseconds then) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(terminal_.now() - then).count());
}

ProtocolProbe::Answer InputSorter::awaitAnswer() {
  askedAt_ = terminal_.now();
  while (!probe_.decided() && listen(noTimeLimit) != Heard::failure) {
  }
  return probe_.answer();
}

// One byte or one pause from the terminal, through the probe, which keeps
// the replies and hands on what the user typed. The pause is the caller's
// when its time limit is the sooner; the probe's own (the answer's, an Esc
// it keeps) is no pause to the caller.
InputSorter::Heard InputSorter::listen(int timeLimit) {
  const int limit = sooner(timeLimit, probe_.timeLimit(sinceAsked()));
  const Arrival arrival = terminal_.readByte(limit);
  switch (arrival.kind) {
  case Arrival::Kind::byte:
    lastArrival_ = terminal_.now();
    typedAhead_ += probe_.feed(arrival.byte, sinceAsked());
    return Heard::byte;
  case Arrival::Kind::timedOut:
    typedAhead_ += probe_.timeOut(sinceAsked());
    return limit == timeLimit && timeLimit != noTimeLimit ? Heard::timedOut : Heard::pause;
  case Arrival::Kind::failed: break;
  }
  return Heard::failure;
}

// The next byte for a wait: first what was typed while the program asked,
// then the terminal's, with replies kept out while they may still come. The
// time limit runs from when the wait's last byte came: a byte handed from
// typedAhead_ came earlier, and the probe's own pauses are part of it, so
// that a key's bytes are told apart by the same delay at every moment.
Arrival InputSorter::nextByte(int timeLimit) {
  const std::chrono::nanoseconds from =
      handedFromTypedAhead_ && typedAhead_.empty() ? lastArrival_ : terminal_.now();
  handedFromTypedAhead_ = false;
  const auto left = [&] {
    if (timeLimit == noTimeLimit) {
      return noTimeLimit;
    }
    return std::max(0, timeLimit - millisecondsSince(from));
  };
  while (typedAhead_.empty()) {
    if (!probing()) {
      const Arrival arrival = terminal_.readByte(left());
      if (arrival.kind == Arrival::Kind::byte) {
        lastArrival_ = terminal_.now();
      }
      return arrival;
    }
    const Heard heard = listen(left());
    if (heard == Heard::failure) {
      return {Arrival::Kind::failed};
    }
    if (heard == Heard::timedOut && typedAhead_.empty()) {
      return {Arrival::Kind::timedOut};
    }
  }
  const auto byte = static_cast<unsigned char>(typedAhead_.front());
  typedAhead_.erase(0, 1);
  handedFromTypedAhead_ = true;
  return {Arrival::Kind::byte, byte};
}

void InputSorter::takeInLateReplies() {
  while (probing() && listen(noTimeLimit) != Heard::failure) {
  }
}

// What has already arrived right behind a key and is no key press (a release,
// a modifier alone, a report, a reply) is the wait's too, so that none of it
// reaches a read: taken in here, up to the first byte that could be typing
// or a key, which is kept, in order, for what reads next. It never waits.
void InputSorter::takeInReportsBehind() {
  std::string behind; // the sequence being taken in
  ByteDecoder decoder;
  for (;;) {
    const Arrival arrival = nextByte(0);
    if (arrival.kind != Arrival::Kind::byte) {
      break; // nothing more yet: a sequence cut short here is kept whole
    }
    behind += static_cast<char>(arrival.byte);
    if (behind.size() == 1 && arrival.byte != esc) {
      break; // typing
    }
    if (decoder.feed(arrival.byte)) {
      break; // a key pressed next: the next wait's, or the reads'
    }
    if (!decoder.midKey()) {
      behind.clear(); // a whole sequence that is no key press
    }
  }
  typedAhead_.insert(0, behind);
}

std::optional<Key> InputSorter::nextKey() {
  const std::optional<Key> key = decodeKey([this](int timeLimit) { return nextByte(timeLimit); });
  takeInLateReplies();
  if (key) {
    takeInReportsBehind();
  }
  return key;
}

std::string InputSorter::takeTypedAhead() { return std::exchange(typedAhead_, std::string()); }

} // namespace terminal::bytes
