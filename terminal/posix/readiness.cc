#include "terminal/posix/readiness.h"

#include <sys/select.h>

#include <cerrno>

namespace terminal::posix {

namespace {

// One select: above 0 ready, 0 timed out, below 0 failed (errno says why).
int selectOnce(int fd, Direction direction, int timeLimit) {
  constexpr long perSecond = 1000;
  fd_set watched;
  FD_ZERO(&watched);
  FD_SET(fd, &watched);
  // Each field in its own type: suseconds_t is an int on some systems.
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeLimit / perSecond);
  limit.tv_usec = static_cast<suseconds_t>(timeLimit % perSecond * perSecond);
  fd_set *const reading = direction == Direction::reading ? &watched : nullptr;
  fd_set *const writing = direction == Direction::writing ? &watched : nullptr;
  return ::select(fd + 1, reading, writing, nullptr, timeLimit < 0 ? nullptr : &limit);
}

} // namespace

bool canWaitOn(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

Readiness waitUntilReady(int fd, Direction direction, int timeLimit) {
  if (!canWaitOn(fd)) {
    errno = EBADF;
    return Readiness::failed;
  }
  for (;;) {
    const int ready = selectOnce(fd, direction, timeLimit);
    if (ready > 0) {
      return Readiness::ready;
    }
    if (ready == 0) {
      return Readiness::timedOut;
    }
    if (errno != EINTR) {
      return Readiness::failed;
    }
  }
}

} // namespace terminal::posix
