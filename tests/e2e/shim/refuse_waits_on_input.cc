// Preloaded into the program by a test: every wait for standard input to
// become readable (select, pselect, poll or ppoll watching descriptor 0)
// fails with ENOMEM, as when the system has no memory left for it.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// RTLD_NEXT starts the search after this library, so the wrapper gets the next definition of the
// name; a plain lookup could find the wrapper itself and recurse.
template <typename Call> Call real(const char *name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

// select's count is the highest descriptor plus one, so with a count of 0 even a set holding
// descriptor 0 is not looked at. The null test comes first because FD_ISSET reads through the
// pointer.
bool watchesInput(int count, const fd_set *reading) {
  return reading != nullptr && count > STDIN_FILENO && FD_ISSET(STDIN_FILENO, reading);
}

// Looks at the events asked for, since revents is filled in by the wait itself. An entry for
// descriptor 0 without POLLIN does not count.
bool watchesInput(const pollfd *fds, nfds_t count) {
  for (nfds_t index = 0; index < count; ++index) {
    if (fds[index].fd == STDIN_FILENO && (fds[index].events & POLLIN) != 0) {
      return true;
    }
  }
  return false;
}

int refused() {
  errno = ENOMEM;
  return -1;
}

} // namespace

extern "C" int select(int count, fd_set *reading, fd_set *writing, fd_set *failing, timeval *limit) {
  using Select = int (*)(int, fd_set *, fd_set *, fd_set *, timeval *);
  // Looked up once, on the first call, and kept for the later ones.
  static const auto call = real<Select>("select");
  return watchesInput(count, reading) ? refused() : call(count, reading, writing, failing, limit);
}

extern "C" int pselect(int count, fd_set *reading, fd_set *writing, fd_set *failing, const timespec *limit,
                       const sigset_t *mask) {
  using PSelect = int (*)(int, fd_set *, fd_set *, fd_set *, const timespec *, const sigset_t *);
  static const auto call = real<PSelect>("pselect");
  return watchesInput(count, reading) ? refused() : call(count, reading, writing, failing, limit, mask);
}

extern "C" int poll(pollfd *fds, nfds_t count, int limit) {
  using Poll = int (*)(pollfd *, nfds_t, int);
  static const auto call = real<Poll>("poll");
  return watchesInput(fds, count) ? refused() : call(fds, count, limit);
}

extern "C" int ppoll(pollfd *fds, nfds_t count, const timespec *limit, const sigset_t *mask) {
  using PPoll = int (*)(pollfd *, nfds_t, const timespec *, const sigset_t *);
  static const auto call = real<PPoll>("ppoll");
  return watchesInput(fds, count) ? refused() : call(fds, count, limit, mask);
}
