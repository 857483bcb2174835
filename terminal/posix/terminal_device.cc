#include "terminal/posix/terminal_device.h"

#include "terminal/bytes/sequences.h"
#include "terminal/posix/readiness.h"
#include "terminal/streams/descriptor_io.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace terminal::posix {

namespace {

using bytes::Arrival;
using signals::Reading;

bool understandsEscapes() {
  const char *type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

// The terminal on a descriptor above the standard three: were one of them
// closed, the terminal must not take its number and receive its text.
FileDescriptor openTerminal() {
  FileDescriptor opened(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (opened && opened.get() <= STDERR_FILENO) {
    return FileDescriptor(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  }
  return opened;
}

// Standard input is this terminal: tcgetpgrp answers only for the
// controlling terminal.
bool inputIsTheTerminal() { return ::isatty(standardInput) == 1 && ::tcgetpgrp(standardInput) >= 0; }

} // namespace

// The terminal is open without blocking, so that a byte another reader took
// after select saw it cannot hold the wait past its time limit.
Arrival TerminalBytes::readByte(bytes::TimeLimit timeLimit) {
  const std::optional<Instant> deadline = timeLimit ? std::optional(now() + *timeLimit) : std::nullopt;
  for (;;) {
    bytes::TimeLimit left;
    if (deadline) {
      left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()),
                      std::chrono::milliseconds(0));
    }
    switch (waitUntilReady(tty_, Direction::reading, left)) {
    case Readiness::timedOut: return {Arrival::Kind::timedOut};
    case Readiness::failed: return {Arrival::Kind::failed};
    case Readiness::ready: break;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(tty_, &byte, 1);
    if (got == 1) {
      return {Arrival::Kind::byte, byte};
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return {Arrival::Kind::failed};
    }
  }
}

TerminalBytes::Instant TerminalBytes::now() { return std::chrono::steady_clock::now(); }

TerminalDevice::TerminalDevice(BufferedInput &input)
    : standardInput_(input), tty_(openTerminal()), understandsEscapes_(tty_ && understandsEscapes()),
      hold_(tty_), bytes_(tty_.get()), sorter_(bytes_) {
  // A terminal whose replies could not be waited for is asked nothing: they
  // would be echoed and read as the first line typed.
  if (understandsEscapes_ && hold_.active() && canWaitOn(tty_.get())) {
    ask();
  }
}

// Before the clear, so that a terminal that takes a question for something
// else (st restores the cursor) has the screen cleared right after it.
void TerminalDevice::ask() {
  const RawInput asking = hold_.rawInput(Reading::replies); // so that no reply is echoed
  if (!asking.active() || !writeAll(tty_.get(), bytes::protocolQuery)) {
    return;
  }
  if (sorter_.awaitAnswer() == bytes::ProtocolProbe::Answer::speaks) {
    hold_.speaksKeyboardProtocol();
  }
  // Line input again (as asking goes) before anything is written to the
  // streams; the first wait awaits a late reply.
}

// A program that ends within a second of asking still takes in a late reply,
// which would otherwise show at the shell's prompt.
TerminalDevice::~TerminalDevice() {
  if (sorter_.probing()) {
    const RawInput quiet = hold_.rawInput(Reading::replies);
    sorter_.awaitLateReplies();
  }
}

void TerminalDevice::clearScreen() {
  if (understandsEscapes_ && hold_.active()) {
    writeAll(tty_.get(), bytes::clearScreen);
  }
}

RawInput TerminalDevice::holdRawInput() { return hold_.rawInput(Reading::keys); }

std::optional<Key> TerminalDevice::readKey() {
  const std::optional<Key> key = sorter_.nextKey();
  // What was typed while the program asked, or right behind this key, is
  // the reads' to have, as if it had never been held back.
  if (inputIsTheTerminal()) {
    const std::string typedAhead = sorter_.takeTypedAhead();
    if (!typedAhead.empty()) {
      standardInput_.insert(typedAhead);
    }
  }
  return key;
}

} // namespace terminal::posix
