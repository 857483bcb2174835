#include "terminal/posix/controlling_terminal.h"
#include "terminal/descriptor_io.h"
#include "terminal/posix/key_decoder.h"
#include "terminal/posix/raw_mode.h"

#include "terminal/posix/readiness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace terminal {

namespace {

bool understandsEscapes() {
  const char *type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

// Waits up to timeLimit milliseconds for one byte and reads just that byte,
// so that whatever follows stays queued for the next reader.
Arrival nextByte(int fd, int timeLimit) {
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

// The terminal on a descriptor above the standard three: were one of them
// closed, the terminal must not take its number and receive its text.
FileDescriptor openTerminal() {
  FileDescriptor opened(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (opened && opened.get() <= STDERR_FILENO) {
    return FileDescriptor(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  }
  return opened;
}

} // namespace

ControllingTerminal::ControllingTerminal()
    : tty_(openTerminal()), escapes_(tty_ && understandsEscapes()), hold_(tty_.get(), escapes_) {}

void ControllingTerminal::clearScreen() {
  if (escapes_ && hold_.taken()) {
    writeAll(tty_.get(), "\x1b[H\x1b[2J");
  }
}

int ControllingTerminal::waitForKey() {
  if (const std::optional<int> code = pendingCode_.take()) {
    return *code;
  }
  if (!hold_.taken()) {
    return -1;
  }
  RawMode raw(tty_.get(), escapes_);
  if (!raw.active()) {
    return -1;
  }
  const int tty = tty_.get();
  const std::optional<Key> key = readKey([tty](int timeLimit) { return nextByte(tty, timeLimit); });
  if (!raw.restore() || !key) {
    return -1;
  }
  return pendingCode_.answer(*key);
}

} // namespace terminal
