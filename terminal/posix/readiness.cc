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
  timeval limit{.tv_sec = timeLimit / perSecond, .tv_usec = timeLimit % perSecond * perSecond};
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
