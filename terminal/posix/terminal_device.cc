#include "terminal/posix/terminal_device.h"

#include "terminal/bytes/sequences.h"
#include "terminal/posix/readiness.h"
#include "terminal/streams/descriptor_io.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace terminal::posix {

namespace {

using bytes::Arrival;

bool understandsEscapes() {
  const char *type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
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

Arrival TerminalBytes::readByte(bytes::TimeLimit timeLimit) {
  switch (waitUntilReady(tty_, Direction::reading, timeLimit)) {
  case Readiness::timedOut: return {Arrival::Kind::timedOut};
  case Readiness::failed: return {Arrival::Kind::failed};
  case Readiness::ready: break;
  }
  unsigned char byte = 0;
  ssize_t got = 0;
  do {
    got = ::read(tty_, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? Arrival{Arrival::Kind::byte, byte} : Arrival{Arrival::Kind::failed};
}

TerminalBytes::Instant TerminalBytes::now() { return std::chrono::steady_clock::now(); }

TerminalDevice::TerminalDevice(BufferedInput &input)
    : standardInput_(input), tty_(openTerminal()), understandsEscapes_(tty_ && understandsEscapes()),
      hold_(tty_.get()), bytes_(tty_.get()), sorter_(bytes_) {
  // A terminal whose replies could not be waited for is asked nothing: they
  // would be echoed and read as the first line typed.
  if (understandsEscapes_ && hold_.taken() && canWaitOn(tty_.get())) {
    ask();
  }
}

// Before the clear, so that a terminal that takes a question for something
// else (st restores the cursor) has the screen cleared right after it.
void TerminalDevice::ask() {
  RawInput asking(tty_.get(), false); // so that no reply is echoed
  if (!asking.active() || !writeAll(tty_.get(), bytes::protocolQuery)) {
    return;
  }
  if (sorter_.awaitAnswer() == bytes::ProtocolProbe::Answer::speaks) {
    keyboardProtocol_ = true;
    hold_.useKeyboardProtocol();
  }
  // Line input again (as asking goes) before anything is written to the
  // streams; a late reply is taken in by the first wait.
}

// A program that ends within a second of asking still takes in a late reply,
// which would otherwise show at the shell's prompt.
TerminalDevice::~TerminalDevice() {
  if (sorter_.probing()) {
    const RawInput quiet(tty_.get(), false);
    sorter_.awaitLateReplies();
  }
}

void TerminalDevice::clearScreen() {
  if (understandsEscapes_ && hold_.taken()) {
    writeAll(tty_.get(), bytes::clearScreen);
  }
}

RawInput TerminalDevice::holdRawInput() { return {hold_.taken() ? tty_.get() : -1, keyboardProtocol_}; }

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
