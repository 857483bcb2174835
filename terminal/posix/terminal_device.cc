#include "terminal/posix/terminal_device.h"

#include "terminal/descriptor_io.h"
#include "terminal/posix/readiness.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace terminal::posix {

namespace {

bool understandsEscapes() {
  const char *type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

// Waits up to timeLimit milliseconds for one byte and reads just that byte,
// so that whatever follows stays queued for the next reader.
Arrival readByte(int fd, int timeLimit) {
  switch (waitUntilReady(fd, Direction::reading, timeLimit)) {
  case Readiness::timedOut: return {Arrival::Kind::timedOut};
  case Readiness::failed: return {Arrival::Kind::failed};
  case Readiness::ready: break;
  }
  unsigned char byte = 0;
  ssize_t got = 0;
  do {
    got = ::read(fd, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? Arrival{Arrival::Kind::byte, byte} : Arrival{Arrival::Kind::failed};
}

int millisecondsSince(std::chrono::steady_clock::time_point then) {
  const auto elapsed = std::chrono::steady_clock::now() - then;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The shorter of two time limits, either of which may be none.
int sooner(int a, int b) {
  if (a == noTimeLimit) {
    return b;
  }
  return b == noTimeLimit ? a : std::min(a, b);
}

// The terminal on a descriptor above the standard three: were one of them
// closed, the terminal must not take its number and receive its text.
FileDescriptor openTerminal() {
  FileDescriptor opened(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (opened && opened.get() <= STDERR_FILENO) {
    return FileDescriptor(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  }
  return opened;
}

// Standard input is this terminal: tcgetpgrp answers only for the
// controlling terminal.
bool inputIsTheTerminal() { return ::isatty(standardInput) == 1 && ::tcgetpgrp(standardInput) >= 0; }

} // namespace

TerminalDevice::TerminalDevice(BufferedInput &input)
    : standardInput_(input), tty_(openTerminal()), escapes_(tty_ && understandsEscapes()), hold_(tty_.get()) {
  // A terminal whose replies could not be waited for is asked nothing: they
  // would be echoed and read as the first line typed.
  if (escapes_ && hold_.taken() && canWaitOn(tty_.get())) {
    ask();
  }
}

// Before the clear, so that a terminal that takes a question for something
// else (st restores the cursor) has the screen cleared right after it.
void TerminalDevice::ask() {
  RawInput asking(tty_.get(), false); // so that no reply is echoed
  if (!asking.active() || !writeAll(tty_.get(), protocolQuery)) {
    return;
  }
  askedAt_ = std::chrono::steady_clock::now();
  while (!probe_.decided() && listen(noTimeLimit) != Heard::failure) {
  }
  if (probe_.answer() == ProtocolProbe::Answer::speaks) {
    keyboardProtocol_ = true;
    hold_.useKeyboardProtocol();
  }
  // Line input again (as asking goes) before anything is written to the
  // streams; a late reply is taken in by the first wait.
}

int TerminalDevice::sinceAsked() const { return millisecondsSince(*askedAt_); }

bool TerminalDevice::probing() const { return askedAt_ && !probe_.settled(); }

// One byte or one pause from the terminal, through the probe, which keeps
// the replies and hands on what the user typed. The pause is the caller's
// when its time limit is the sooner; the probe's own (the answer's, a held
// Esc's) is no pause to the caller.
TerminalDevice::Heard TerminalDevice::listen(int timeLimit) {
  const int limit = sooner(timeLimit, probe_.timeLimit(sinceAsked()));
  const Arrival arrival = readByte(tty_.get(), limit);
  switch (arrival.kind) {
  case Arrival::Kind::byte:
    lastArrival_ = std::chrono::steady_clock::now();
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
// then the terminal's, with replies kept out while they may still come. A
// time limit after a byte that was held back runs from when that byte came,
// so that an Esc the probe held as the possible start of a reply ends its
// wait one Esc delay after it was pressed, not two.
Arrival TerminalDevice::nextByte(int timeLimit) {
  if (heldBack_ && typedAhead_.empty() && timeLimit != noTimeLimit) {
    timeLimit = std::max(0, timeLimit - millisecondsSince(lastArrival_));
  }
  heldBack_ = false;
  while (typedAhead_.empty()) {
    if (!probing()) {
      const Arrival arrival = readByte(tty_.get(), timeLimit);
      if (arrival.kind == Arrival::Kind::byte) {
        lastArrival_ = std::chrono::steady_clock::now();
      }
      return arrival;
    }
    const Heard heard = listen(timeLimit);
    if (heard == Heard::failure) {
      return {Arrival::Kind::failed};
    }
    if (heard == Heard::timedOut && typedAhead_.empty()) {
      return {Arrival::Kind::timedOut};
    }
  }
  const auto byte = static_cast<unsigned char>(typedAhead_.front());
  typedAhead_.erase(0, 1);
  heldBack_ = true;
  return {Arrival::Kind::byte, byte};
}

void TerminalDevice::takeInLateReplies() {
  while (probing() && listen(noTimeLimit) != Heard::failure) {
  }
}

// A program that ends within a second of asking still takes in a late reply,
// which would otherwise show at the shell's prompt.
TerminalDevice::~TerminalDevice() {
  if (probing()) {
    const RawInput quiet(tty_.get(), false);
    takeInLateReplies();
  }
}

void TerminalDevice::clearScreen() {
  if (escapes_ && hold_.taken()) {
    writeAll(tty_.get(), "\x1b[H\x1b[2J");
  }
}

RawInput TerminalDevice::holdRawInput() { return {hold_.taken() ? tty_.get() : -1, keyboardProtocol_}; }

// What has already arrived right behind a key and is no key press (a release,
// a modifier alone, a report, a reply) is the wait's too, so that none of it
// reaches a read: taken in here, up to the first byte that could be typing
// or a key, which is kept, in order, for what reads next. It never waits.
void TerminalDevice::takeInReportsBehind() {
  constexpr unsigned char esc = 0x1b;
  std::string behind; // the sequence being taken in
  KeyDecoder decoder;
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

std::optional<Key> TerminalDevice::readKey() {
  const std::optional<Key> key = posix::readKey([this](int timeLimit) { return nextByte(timeLimit); });
  takeInLateReplies();
  if (key) {
    takeInReportsBehind();
  }
  // What was typed while the program asked, or right behind this key, is
  // the reads' to have, as if it had never been held back.
  if (inputIsTheTerminal() && !typedAhead_.empty()) {
    standardInput_.insert(typedAhead_);
    typedAhead_.clear();
  }
  return key;
}

} // namespace terminal::posix
