#include "terminal/posix/terminal_hold.h"

#include "terminal/descriptor_io.h"

#include <array>
#include <cerrno>
#include <csignal>

namespace terminal {

namespace {

constexpr std::array<int, 5> handled{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// What the handlers put back. Written only with the handled signals blocked,
// so a handler never sees it half written.
struct Held {
  int tty = -1;
  bool escapes = false;
  bool waiting = false;
  termios saved{};
  termios raw{};
};
Held held;

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : handled) {
    sigaddset(&set, signal);
  }
  return set;
}

class BlockedSignals {
public:
  BlockedSignals() {
    const sigset_t blocked = handledSignals();
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  BlockedSignals(const BlockedSignals &) = delete;
  BlockedSignals &operator=(const BlockedSignals &) = delete;
  ~BlockedSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
  sigset_t previous_{};
};

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handledSignals();
  ::sigaction(signal, &action, nullptr);
}

// Setting the mode from the background stops the program (SIGTTOU) until it
// is brought to the foreground, as reading or writing the terminal would.
void claimForeground(int tty) {
  termios mode{};
  if (::tcgetattr(tty, &mode) == 0) {
    ::tcsetattr(tty, TCSANOW, &mode);
  }
}

// These two run in signal handlers: only async-signal-safe calls.
void putBack() {
  if (held.tty < 0) {
    return;
  }
  if (held.escapes) {
    writeAll(held.tty, keyboard::pop);
  }
  if (held.waiting) {
    ::tcsetattr(held.tty, TCSANOW, &held.saved);
  }
}

void takeUp() {
  if (held.tty < 0) {
    return;
  }
  if (held.waiting) {
    ::tcsetattr(held.tty, TCSANOW, &held.raw);
  } else {
    claimForeground(held.tty);
  }
  if (held.escapes) {
    writeAll(held.tty, keyboard::pushClassic);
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
  for (const int signal : handled) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_DFL) { // an ignored signal stays ignored
      setAction(signal, signal == SIGTSTP ? stopAfterPuttingBack : endAfterPuttingBack);
    }
  }
}

void removeHandlers() {
  for (const int signal : handled) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == endAfterPuttingBack || current.sa_handler == stopAfterPuttingBack) {
      setAction(signal, SIG_DFL);
    }
  }
}

} // namespace

TerminalHold::TerminalHold(int tty, bool escapes) {
  if (tty < 0) {
    return;
  }
  claimForeground(tty);
  const BlockedSignals blocked;
  held = Held{.tty = tty, .escapes = escapes};
  installHandlers();
  if (escapes) {
    writeAll(tty, keyboard::pushClassic);
  }
  held_ = true;
}

TerminalHold::~TerminalHold() {
  if (!held_) {
    return;
  }
  const BlockedSignals blocked;
  if (held.escapes) {
    writeAll(held.tty, keyboard::pop);
  }
  removeHandlers();
  held = Held{};
}

void TerminalHold::beginWait(const termios &saved, const termios &raw) {
  const BlockedSignals blocked;
  held.saved = saved;
  held.raw = raw;
  held.waiting = true;
}

void TerminalHold::endWait() {
  const BlockedSignals blocked;
  held.waiting = false;
}

} // namespace terminal
