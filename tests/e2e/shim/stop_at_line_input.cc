// Preloaded into the program by a job-control test: raises SIGTSTP in the
// program itself right after its Nth switch of the terminal from raw input
// back to line input (FURNITURE_STOP_AT_LINE_INPUT=N), so that a stop
// arrives at exactly the end of a wait, as one from outside may.
#include <dlfcn.h>
#include <termios.h>

#include <csignal>
#include <cstdlib>

extern "C" int tcsetattr(int fd, int when, const termios *mode) {
  using SetMode = int (*)(int, int, const termios *);
  static const auto real = reinterpret_cast<SetMode>(dlsym(RTLD_NEXT, "tcsetattr"));
  static int left = [] {
    const char *count = std::getenv("FURNITURE_STOP_AT_LINE_INPUT");
    return count != nullptr ? std::atoi(count) : 0;
  }();
  termios before{};
  const bool wasRaw = tcgetattr(fd, &before) == 0 && (before.c_lflag & ICANON) == 0;
  const int result = real(fd, when, mode);
  if (result == 0 && wasRaw && (mode->c_lflag & ICANON) != 0 && left > 0 && --left == 0) {
    (void)raise(SIGTSTP);
  }
  return result;
}
