// Preloaded into the program by a test that plays a second reader of its
// terminal: stops the program (SIGSTOP) at one exact point, once, so that the
// test can send or take a byte before the program goes on. The point is what
// the file FURNITURE_STOP_FILE says when the program gets there, and the file
// is removed as the program stops:
//   wait    right before a wait with a time limit (select, pselect, poll or
//           ppoll) for a terminal to become readable;
//   ready   right after such a wait, with or without a limit, found a
//           terminal readable, before the program reads it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace {

template <typename Call> Call real(const char *name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

// Stops the program if the test asked for a stop at this point.
void stopIfTold(std::string_view point) {
  const int savedErrno = errno;
  const char *path = std::getenv("FURNITURE_STOP_FILE");
  const int file = path != nullptr ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (file >= 0) {
    char told[16] = {};
    const ssize_t length = ::read(file, told, sizeof told);
    ::close(file);
    const std::string_view asked(told, length > 0 ? static_cast<std::size_t>(length) : 0);
    if (asked == point && ::unlink(path) == 0) {
      (void)::raise(SIGSTOP);
    }
  }
  errno = savedErrno;
}

bool terminalIn(int count, const fd_set *set) {
  for (int fd = 0; set != nullptr && fd < count && fd < FD_SETSIZE; ++fd) {
    if (FD_ISSET(fd, set) && ::isatty(fd) == 1) {
      return true;
    }
  }
  return false;
}

// A terminal among the descriptors watched for reading, or found readable.
bool terminalIn(const pollfd *fds, nfds_t count, short pollfd::*events) {
  for (nfds_t index = 0; index < count; ++index) {
    if ((fds[index].*events & POLLIN) != 0 && ::isatty(fds[index].fd) == 1) {
      return true;
    }
  }
  return false;
}

} // namespace

extern "C" int select(int count, fd_set *reading, fd_set *writing, fd_set *failing, timeval *limit) {
  using Select = int (*)(int, fd_set *, fd_set *, fd_set *, timeval *);
  static const auto call = real<Select>("select");
  if (limit != nullptr && terminalIn(count, reading)) {
    stopIfTold("wait");
  }
  const int ready = call(count, reading, writing, failing, limit);
  if (ready > 0 && terminalIn(count, reading)) {
    stopIfTold("ready");
  }
  return ready;
}

extern "C" int pselect(int count, fd_set *reading, fd_set *writing, fd_set *failing, const timespec *limit,
                       const sigset_t *mask) {
  using PSelect = int (*)(int, fd_set *, fd_set *, fd_set *, const timespec *, const sigset_t *);
  static const auto call = real<PSelect>("pselect");
  if (limit != nullptr && terminalIn(count, reading)) {
    stopIfTold("wait");
  }
  const int ready = call(count, reading, writing, failing, limit, mask);
  if (ready > 0 && terminalIn(count, reading)) {
    stopIfTold("ready");
  }
  return ready;
}

extern "C" int poll(pollfd *fds, nfds_t count, int limit) {
  using Poll = int (*)(pollfd *, nfds_t, int);
  static const auto call = real<Poll>("poll");
  if (limit >= 0 && terminalIn(fds, count, &pollfd::events)) {
    stopIfTold("wait");
  }
  const int ready = call(fds, count, limit);
  if (ready > 0 && terminalIn(fds, count, &pollfd::revents)) {
    stopIfTold("ready");
  }
  return ready;
}

extern "C" int ppoll(pollfd *fds, nfds_t count, const timespec *limit, const sigset_t *mask) {
  using PPoll = int (*)(pollfd *, nfds_t, const timespec *, const sigset_t *);
  static const auto call = real<PPoll>("ppoll");
  if (limit != nullptr && terminalIn(fds, count, &pollfd::events)) {
    stopIfTold("wait");
  }
  const int ready = call(fds, count, limit, mask);
  if (ready > 0 && terminalIn(fds, count, &pollfd::revents)) {
    stopIfTold("ready");
  }
  return ready;
}
