// Preloaded into the program by a test: the steady clock (CLOCK_MONOTONIC)
// stands still at its first reading, so that no time ever passes for the
// program. A program that waited for some time to pass, as for a reply that
// may still come, would then wait for ever; every other clock runs as ever,
// and so does the time limit of each wait the system keeps.
#include <dlfcn.h>
#include <time.h>

extern "C" int clock_gettime(clockid_t clock, timespec *now) {
  using GetTime = int (*)(clockid_t, timespec *);
  static const auto real = reinterpret_cast<GetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  if (clock != CLOCK_MONOTONIC) {
    return real(clock, now);
  }
  static timespec first{};
  static const int result = real(clock, &first);
  *now = first;
  return result;
}
