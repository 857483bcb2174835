#include "terminal/posix/terminal_hold.h"

#include "terminal/descriptor_io.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace terminal::posix {

namespace {

constexpr std::array<int, 4> ending{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> handled{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// What the handlers put back, and what of the program's is in force on the
// terminal now, so that nothing is put back twice or written while the shell
// has the terminal. Written only with the handled signals blocked, so a
// handler never sees it half written.
struct Held {
  int tty = -1;
  bool escapes = false;
  bool waiting = false;
  bool pushed = false; // the program's keyboard mode
  bool rawSet = false; // the wait's raw input
  termios saved{};
  termios raw{};
};
Held held;
// Counts SIGCONTs, so that a stop asked for and never made is seen.
volatile sig_atomic_t continued = 0;

template <std::size_t size> sigset_t setOf(const std::array<int, size> &signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) {
    sigaddset(&set, signal);
  }
  return set;
}

class BlockedSignals {
public:
  BlockedSignals() {
    const sigset_t blocked = setOf(handled);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  BlockedSignals(const BlockedSignals &) = delete;
  BlockedSignals &operator=(const BlockedSignals &) = delete;
  ~BlockedSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
  sigset_t previous_{};
};

void setAction(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = setOf(handled);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

extern "C" void noteContinued(int /*signal*/) { continued = continued + 1; }

// These run in signal handlers too: only async-signal-safe calls.
void putBack() {
  if (held.pushed) {
    writeAll(held.tty, keyboard::pop);
    held.pushed = false;
  }
  if (held.rawSet) {
    ::tcsetattr(held.tty, TCSANOW, &held.saved);
    held.rawSet = false;
  }
}

// After a stop. Waiting in the background for the foreground, the program
// can still be ended (kill %1 sends SIGTERM, then SIGCONT).
void takeUp() {
  if (held.tty < 0) {
    return;
  }
  const sigset_t endings = setOf(ending);
  ::sigprocmask(SIG_UNBLOCK, &endings, nullptr);
  const bool foreground = awaitForeground(held.tty);
  ::sigprocmask(SIG_BLOCK, &endings, nullptr);
  if (!foreground) {
    return;
  }
  if (held.waiting) {
    held.rawSet = ::tcsetattr(held.tty, TCSANOW, &held.raw) == 0;
  }
  if (held.escapes) {
    writeAll(held.tty, keyboard::pushClassic);
    held.pushed = true;
    if (held.waiting) {
      writeAll(held.tty, keyboard::disambiguate);
    }
  }
}

extern "C" void endAfterPuttingBack(int signal) {
  putBack();
  setAction(signal, SIG_DFL);
  (void)::raise(signal); // delivered as the handler returns, and ends the program
}

extern "C" void stopAfterPuttingBack(int /*signal*/) {
  const int savedErrno = errno;
  putBack();
  setAction(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  (void)::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr); // the program stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  setAction(SIGTSTP, stopAfterPuttingBack);
  takeUp();
  errno = savedErrno;
}

void installHandlers() {
  setAction(SIGCONT, noteContinued, SA_RESTART);
  for (const int signal : handled) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_DFL) { // an ignored signal stays ignored
      setAction(signal, signal == SIGTSTP ? stopAfterPuttingBack : endAfterPuttingBack);
    }
  }
}

void removeHandlers() {
  setAction(SIGCONT, SIG_DFL);
  for (const int signal : handled) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == endAfterPuttingBack || current.sa_handler == stopAfterPuttingBack) {
      setAction(signal, SIG_DFL);
    }
  }
}

} // namespace

bool awaitForeground(int tty) {
  for (;;) {
    const pid_t foreground = ::tcgetpgrp(tty);
    if (foreground < 0 || foreground == ::getpgrp()) {
      return true;
    }
    const sig_atomic_t before = continued;
    ::kill(0, SIGTTIN); // the whole job stops, as when it reads the terminal
    if (continued == before) {
      return false; // nothing stopped it: an orphaned job, which no shell will bring back
    }
  }
}

TerminalHold::TerminalHold(int tty) {
  if (tty < 0) {
    return;
  }
  installHandlers(); // with nothing held yet, they only end or stop the program
  if (!awaitForeground(tty)) {
    removeHandlers();
    return;
  }
  const BlockedSignals blocked;
  held = Held{.tty = tty};
  held_ = true;
}

void TerminalHold::useKeyboardProtocol() const {
  if (!held_) {
    return;
  }
  const BlockedSignals blocked;
  held.escapes = true;
  writeAll(held.tty, keyboard::pushClassic);
  held.pushed = true;
}

TerminalHold::~TerminalHold() {
  if (!held_) {
    return;
  }
  const BlockedSignals blocked;
  putBack();
  removeHandlers();
  held = Held{};
}

void TerminalHold::beginWait(const termios &saved, const termios &raw) {
  const BlockedSignals blocked;
  held.saved = saved;
  held.raw = raw;
  held.waiting = true;
  held.rawSet = true;
}

void TerminalHold::endWait() {
  const BlockedSignals blocked;
  held.waiting = false;
  held.rawSet = false;
}

} // namespace terminal::posix
