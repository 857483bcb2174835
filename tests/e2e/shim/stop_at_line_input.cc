// Preloaded into the program by a job-control test: raises SIGTSTP in the
// program itself right after its Nth switch of the terminal from raw input
// back to line input (FURNITURE_STOP_AT_LINE_INPUT=N), so that a stop
// arrives at exactly the end of a wait, as one from outside may. Another
// signal may be named by number (FURNITURE_STOP_SIGNAL, SIGSTOP for a stop
// that no handler sees), and FURNITURE_STOP_BEFORE=1 raises it right before
// that switch instead.
#include <dlfcn.h>
#include <termios.h>

#include <csignal>
#include <cstdlib>

namespace {

int fromEnvironment(const char *name, int otherwise) {
  const char *value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : otherwise;
}

} // namespace

extern "C" int tcsetattr(int fd, int when, const termios *mode) {
  using SetMode = int (*)(int, int, const termios *);
  static const auto real = reinterpret_cast<SetMode>(dlsym(RTLD_NEXT, "tcsetattr"));
  static int left = fromEnvironment("FURNITURE_STOP_AT_LINE_INPUT", 0);
  static const int stop = fromEnvironment("FURNITURE_STOP_SIGNAL", SIGTSTP);
  static const bool before = fromEnvironment("FURNITURE_STOP_BEFORE", 0) != 0;
  termios current{};
  const bool wasRaw = tcgetattr(fd, &current) == 0 && (current.c_lflag & ICANON) == 0;
  const bool toLineInput = wasRaw && (mode->c_lflag & ICANON) != 0;
  if (before && toLineInput && left > 0 && --left == 0) {
    (void)raise(stop);
  }
  const int result = real(fd, when, mode);
  if (!before && result == 0 && toLineInput && left > 0 && --left == 0) {
    (void)raise(stop);
  }
  return result;
}
