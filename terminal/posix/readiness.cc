#include "terminal/posix/readiness.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace terminal::posix {

namespace {

// One select: above 0 ready, 0 timed out, below 0 failed (errno says why).
int selectOnce(int fd, Direction direction, std::optional<std::chrono::milliseconds> timeLimit) {
  fd_set watched;
  FD_ZERO(&watched);
  FD_SET(fd, &watched);
  timeval limit{};
  if (timeLimit) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*timeLimit);
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(*timeLimit - seconds);
    // Each field in its own type: suseconds_t is an int on some systems.
    limit.tv_sec = static_cast<time_t>(seconds.count());
    limit.tv_usec = static_cast<suseconds_t>(micro.count());
  }
  fd_set *const reading = direction == Direction::reading ? &watched : nullptr;
  fd_set *const writing = direction == Direction::writing ? &watched : nullptr;
  return ::select(fd + 1, reading, writing, nullptr, timeLimit ? &limit : nullptr);
}

} // namespace

bool canWaitOn(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

Readiness waitUntilReady(int fd, Direction direction, std::optional<std::chrono::milliseconds> timeLimit) {
  if (!canWaitOn(fd)) {
    errno = EBADF;
    return Readiness::failed;
  }
  // A signal that cuts the wait short takes nothing off its time limit.
  const auto start = std::chrono::steady_clock::now();
  for (std::optional<std::chrono::milliseconds> left = timeLimit;;) {
    const int ready = selectOnce(fd, direction, left);
    if (ready > 0) {
      return Readiness::ready;
    }
    if (ready == 0) {
      return Readiness::timedOut;
    }
    if (errno != EINTR) {
      return Readiness::failed;
    }
    if (timeLimit) {
      const auto waited =
          std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = std::max(*timeLimit - waited, std::chrono::milliseconds(0));
    }
  }
}

} // namespace terminal::posix
