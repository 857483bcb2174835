/*
 * Reads and writes descriptors with retries, so that callers see neither interrupted calls nor a
 * non-blocking descriptor that is full or empty: both loops wait for readiness and try again.
 */
#include "terminal/streams/descriptor_io.h"

#include "terminal/posix/readiness.h"

#include <unistd.h>

#include <cerrno>

namespace terminal {

namespace {

using posix::Direction;
using posix::Readiness;
using posix::waitUntilReady;

bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Until a full or empty descriptor is ready; false if it cannot be waited for.
bool awaitReady(int fd, Direction direction) {
  return waitUntilReady(fd, direction, std::nullopt) == Readiness::ready;
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may take only part: 4 of 10 bytes leaves 6 for the next round.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && wouldBlock()) {
      if (!awaitReady(fd, Direction::writing)) {
        return false;
      }
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::ptrdiff_t readSome(int fd, char *buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    // Zero, the end of the input, is returned like a count; an interrupted read passes both tests
    // and is repeated.
    if (got >= 0 || (errno != EINTR && !wouldBlock())) {
      return got;
    }
    if (wouldBlock() && !awaitReady(fd, Direction::reading)) {
      return -1;
    }
  }
}

Echo echoFor(int fd) { return ::isatty(fd) == 1 ? Echo::showC0AndC1 : Echo::exact; }

} // namespace terminal
