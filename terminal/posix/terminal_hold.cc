#include "terminal/posix/terminal_hold.h"

#include "terminal/bytes/sequences.h"
#include "terminal/streams/descriptor_io.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace terminal::posix {

namespace {

namespace keyboard = bytes::keyboard;

constexpr std::array<int, 4> ending{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> handled{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// What the handlers put back, and what of the program's is in force on the
// terminal now, so that nothing is put back twice or written while the shell
// has the terminal. Written only with the handled signals blocked, so a
// handler never sees it half written.
struct OnTerminal {
  int tty = -1;
  bool keyboardProtocol = false; // the terminal speaks it
  bool waiting = false;
  bool disambiguated = false; // the wait asked for kitty's disambiguated keys
  bool pushed = false;        // the program's keyboard mode
  bool rawSet = false;        // the wait's raw input
  termios saved{};
  termios raw{};
};
OnTerminal onTerminal;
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
extern "C" void noteRefused(int /*signal*/) {}

// The first process of a PID namespace ignores every signal it has no
// handler for, its own SIGTTIN, SIGTSTP and the ending ones among them, and
// so is never stopped or ended by them (the rest of its job is).
bool isNamespaceInit() { return ::getpid() == 1; }

// For the first process of a PID namespace, which its own SIGTTIN or SIGTSTP
// does not stop: waits as the rest of its stopped job does, until SIGCONT
// (fg or bg) or a signal that ends it.
void waitAsIfStopped(sig_atomic_t before) {
  sigset_t awake;
  sigemptyset(&awake);
  sigaddset(&awake, SIGCONT);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &awake, &previous);
  sigset_t during = previous;
  sigdelset(&during, SIGCONT);
  while (continued == before) {
    ::sigsuspend(&during);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Sets the terminal's mode with SIGTTOU caught. From the background the
// terminal refuses it with SIGTTOU, and the call is cut short (false, errno
// EINTR) rather than retried for ever, as it would be for the first process
// of a PID namespace, which that signal cannot stop.
bool setModeUnlessRefused(int tty, const termios &mode) {
  struct sigaction refused {};
  refused.sa_handler = noteRefused;
  sigemptyset(&refused.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGTTOU, &refused, &previous);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t mask;
  ::sigprocmask(SIG_UNBLOCK, &ttou, &mask); // blocked, it would let the call through
  const bool set = ::tcsetattr(tty, TCSANOW, &mode) == 0;
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGTTOU, &previous, nullptr);
  errno = error;
  return set;
}

// Whether this job may set the terminal's mode, where tcgetpgrp cannot say
// (it answers 0 when the foreground job lies outside the program's PID
// namespace). Setting the mode the terminal already has changes nothing.
bool mayTakeTheTerminal(int tty) {
  termios mode{};
  if (::tcgetattr(tty, &mode) != 0) {
    return true; // no terminal mode to keep from anyone
  }
  return setModeUnlessRefused(tty, mode) || errno != EINTR;
}

// Any other job is stopped by SIGTTOU in the background, and the call goes
// on once it is in the foreground again.
bool trySetMode(int tty, const termios &mode) {
  return isNamespaceInit() ? setModeUnlessRefused(tty, mode) : ::tcsetattr(tty, TCSANOW, &mode) == 0;
}

// Waits with the ending signals let through, so that the program can still
// be ended meanwhile (kill %1 sends SIGTERM, then SIGCONT).
bool awaitForegroundEndably(int tty) {
  const sigset_t endings = setOf(ending);
  sigset_t mask;
  ::sigprocmask(SIG_UNBLOCK, &endings, &mask);
  const bool foreground = awaitForeground(tty);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  return foreground;
}

// A wait's mode, set from the foreground: refused in the background, it is
// set once the program is brought back.
bool setWaitMode(int tty, const termios &mode) {
  while (!trySetMode(tty, mode)) {
    if (errno != EINTR || !awaitForegroundEndably(tty)) {
      return false;
    }
  }
  return true;
}

// These run in signal handlers too: only async-signal-safe calls.

// The program's job is the terminal's foreground job.
bool holdsTheForeground(int tty) {
  const pid_t foreground = ::tcgetpgrp(tty);
  return foreground < 0 || (foreground == 0 ? mayTakeTheTerminal(tty) : foreground == ::getpgrp());
}

// What the program set is put back only while it has the terminal. Stopped
// by a signal no handler sees (SIGSTOP) and sent on in the background, it
// finds the terminal the shell's: setting a mode would be refused for ever,
// and would be the shell's mode to keep anyway.
void putBack() {
  if (!onTerminal.pushed && !onTerminal.rawSet) {
    return;
  }
  if (!holdsTheForeground(onTerminal.tty)) {
    if (isNamespaceInit()) {
      // It learnt so by being refused, which stopped the rest of its job
      // with SIGTTOU: a stop nobody asked for, undone.
      (void)::kill(0, SIGCONT);
    }
    return;
  }
  if (onTerminal.pushed) {
    writeAll(onTerminal.tty, keyboard::pop);
    onTerminal.pushed = false;
  }
  if (onTerminal.rawSet) {
    trySetMode(onTerminal.tty, onTerminal.saved);
    onTerminal.rawSet = false;
  }
}

// After a stop.
void takeUp() {
  if (onTerminal.tty < 0 || !awaitForegroundEndably(onTerminal.tty)) {
    return;
  }
  if (onTerminal.waiting) {
    onTerminal.rawSet = trySetMode(onTerminal.tty, onTerminal.raw);
  }
  if (onTerminal.keyboardProtocol && !onTerminal.pushed) {
    writeAll(onTerminal.tty, keyboard::pushClassic);
    onTerminal.pushed = true;
    if (onTerminal.disambiguated) { // only while a wait asks for it
      writeAll(onTerminal.tty, keyboard::disambiguate);
    }
  }
}

extern "C" void endAfterPuttingBack(int signal) {
  putBack();
  if (isNamespaceInit()) {
    ::_exit(128 + signal); // as a shell reports a command ended by the signal
  }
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
  const sig_atomic_t before = continued;
  if (isNamespaceInit()) {
    (void)::kill(0, SIGSTOP); // the rest of the job, so that its shell sees it stopped
    waitAsIfStopped(before);
  } else {
    (void)::raise(SIGTSTP);
  }
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr); // the program stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  setAction(SIGTSTP, stopAfterPuttingBack);
  takeUp();
  errno = savedErrno;
}

// For the first process of a PID namespace, which its own SIGTTIN does not
// stop: a read of the terminal from the background (after a SIGSTOP that no
// handler saw, and bg) waits as the rest of its stopped job does, and is
// made again once the job is continued, instead of being retried for ever.
// The ending signals are let through meanwhile.
extern "C" void waitAfterBackgroundRead(int /*signal*/) {
  const int savedErrno = errno;
  waitAsIfStopped(continued);
  errno = savedErrno;
}

bool atDefault(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_DFL; // an ignored signal stays ignored
}

void installHandlers() {
  setAction(SIGCONT, noteContinued, SA_RESTART);
  for (const int signal : handled) {
    if (atDefault(signal)) {
      setAction(signal, signal == SIGTSTP ? stopAfterPuttingBack : endAfterPuttingBack);
    }
  }
  if (isNamespaceInit() && atDefault(SIGTTIN)) {
    struct sigaction action {};
    action.sa_handler = waitAfterBackgroundRead;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTTIN, &action, nullptr);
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
  struct sigaction current {};
  ::sigaction(SIGTTIN, nullptr, &current);
  if (current.sa_handler == waitAfterBackgroundRead) {
    setAction(SIGTTIN, SIG_DFL);
  }
}

} // namespace

bool awaitForeground(int tty) {
  for (;;) {
    if (holdsTheForeground(tty)) {
      return true;
    }
    const sig_atomic_t before = continued;
    ::kill(0, SIGTTIN); // the whole job stops, as when it reads the terminal
    if (continued == before && isNamespaceInit()) {
      waitAsIfStopped(before);
    } else if (continued == before) {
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
  onTerminal = OnTerminal{.tty = tty};
  taken_ = true;
}

void TerminalHold::useKeyboardProtocol() const {
  if (!taken_) {
    return;
  }
  const BlockedSignals blocked;
  onTerminal.keyboardProtocol = true;
  writeAll(onTerminal.tty, keyboard::pushClassic);
  onTerminal.pushed = true;
}

TerminalHold::~TerminalHold() {
  if (!taken_) {
    return;
  }
  const BlockedSignals blocked;
  putBack();
  removeHandlers();
  onTerminal = OnTerminal{};
}

bool TerminalHold::beginWait(const termios &saved, const termios &raw, bool disambiguate) {
  const BlockedSignals blocked;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued.
  if (!setWaitMode(onTerminal.tty, raw)) {
    return false;
  }
  onTerminal.saved = saved;
  onTerminal.raw = raw;
  onTerminal.waiting = true;
  onTerminal.rawSet = true;
  onTerminal.disambiguated = disambiguate;
  if (disambiguate && onTerminal.pushed) {
    writeAll(onTerminal.tty, keyboard::disambiguate);
  }
  return true;
}

bool TerminalHold::endWait() {
  const BlockedSignals blocked;
  if (onTerminal.disambiguated && onTerminal.pushed) {
    writeAll(onTerminal.tty, keyboard::classic); // before line input is back, so Ctrl+C interrupts again
  }
  const bool restored = setWaitMode(onTerminal.tty, onTerminal.saved);
  onTerminal.waiting = false;
  onTerminal.disambiguated = false;
  onTerminal.rawSet = false;
  return restored;
}

} // namespace terminal::posix
