// Preloaded into the program by a test that must change the world at one
// exact point of the program's: there the program blocks, opening the FIFO
// FURNITURE_PAUSE_FIFO and reading it to its end, so that the test, which
// opens it to write, knows the program has got there, acts, and closes it to
// let the program go on. The point is right before the program's Nth switch
// of the terminal from line input to raw input (FURNITURE_PAUSE_AT_RAW_INPUT=N),
// or right after its Nth tcgetpgrp that answered 0, as it does where the
// foreground job lies outside the program's PID namespace
// (FURNITURE_PAUSE_AFTER_NO_FOREGROUND=N), or right before the Nth stop
// signal it sends its own job, as the first process of such a namespace
// does for the stops that cannot stop it (FURNITURE_PAUSE_AT_JOB_STOP=N), or
// right before its Nth reading of the terminal's mode, as such a process
// does to learn whether the terminal is its job's (FURNITURE_PAUSE_AT_MODE_READ=N).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

int countFromEnvironment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

void holdUntilReleased() {
  const int saved = errno;
  const char *path = std::getenv("FURNITURE_PAUSE_FIFO");
  const int fifo = path != nullptr ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  char byte = 0;
  while (fifo >= 0 && (read(fifo, &byte, 1) > 0 || errno == EINTR)) {
    errno = 0;
  }
  if (fifo >= 0) {
    close(fifo);
  }
  errno = saved;
}

// Counts down once for each call that reaches the point; true at the Nth.
bool reached(int &left) { return left > 0 && --left == 0; }

bool shimReadsTheMode = false; // the program's own readings are counted, not this library's

} // namespace

extern "C" int tcgetattr(int fd, termios *mode) {
  using GetMode = int (*)(int, termios *);
  static const auto real = reinterpret_cast<GetMode>(dlsym(RTLD_NEXT, "tcgetattr"));
  static int left = countFromEnvironment("FURNITURE_PAUSE_AT_MODE_READ");
  if (!shimReadsTheMode && reached(left)) {
    holdUntilReleased();
  }
  return real(fd, mode);
}

extern "C" int tcsetattr(int fd, int when, const termios *mode) {
  using SetMode = int (*)(int, int, const termios *);
  static const auto real = reinterpret_cast<SetMode>(dlsym(RTLD_NEXT, "tcsetattr"));
  static int left = countFromEnvironment("FURNITURE_PAUSE_AT_RAW_INPUT");
  termios current{};
  shimReadsTheMode = true;
  const bool wasLines = tcgetattr(fd, &current) == 0 && (current.c_lflag & ICANON) != 0;
  shimReadsTheMode = false;
  if (wasLines && (mode->c_lflag & ICANON) == 0 && reached(left)) {
    holdUntilReleased();
  }
  return real(fd, when, mode);
}

extern "C" pid_t tcgetpgrp(int fd) {
  using ForegroundOf = pid_t (*)(int);
  static const auto real = reinterpret_cast<ForegroundOf>(dlsym(RTLD_NEXT, "tcgetpgrp"));
  static int left = countFromEnvironment("FURNITURE_PAUSE_AFTER_NO_FOREGROUND");
  const pid_t foreground = real(fd);
  if (foreground == 0 && reached(left)) {
    holdUntilReleased();
  }
  return foreground;
}

namespace {

bool stopsTheJob(pid_t pid, int signal) {
  const bool stop = signal == SIGSTOP || signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
  return stop && (pid == 0 || pid == -getpgrp());
}

} // namespace

extern "C" int kill(pid_t pid, int signal) {
  using Send = int (*)(pid_t, int);
  static const auto real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "kill"));
  static int left = countFromEnvironment("FURNITURE_PAUSE_AT_JOB_STOP");
  if (stopsTheJob(pid, signal) && reached(left)) {
    holdUntilReleased();
  }
  return real(pid, signal);
}

extern "C" int killpg(pid_t group, int signal) { return kill(-group, signal); }
