#include "terminal/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace terminal {

namespace {

bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Blocks until the descriptor is ready; its readiness need not be checked,
// since the read or write that follows says what went wrong.
void waitUntilReady(int fd, short events) {
  pollfd ready{.fd = fd, .events = events, .revents = 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && wouldBlock()) {
      waitUntilReady(fd, POLLOUT);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::ptrdiff_t readSome(int fd, char *buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || (errno != EINTR && !wouldBlock())) {
      return got;
    }
    if (wouldBlock()) {
      waitUntilReady(fd, POLLIN);
    }
  }
}

} // namespace terminal
