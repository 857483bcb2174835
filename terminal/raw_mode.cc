/*
 * Switches a terminal to unechoed, byte-by-byte input and later puts the earlier mode back, from
 * restore(), which the destructor also calls, or from a signal handler if an ending signal comes
 * first. The handler reaches the descriptor and the saved mode through two file-level variables,
 * which hold one terminal, so only one RawMode may be active at a time.
 */
#include "terminal/raw_mode.h"

#include <array>
#include <csignal>

namespace terminal {

namespace {

constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written only while no handler is installed; the handler only reads them.
volatile std::sig_atomic_t ttyToRestore = -1;
termios modeToRestore{};

extern "C" void restoreAndResignal(int signal) {
  const int tty = ttyToRestore;
  if (tty >= 0) {
    ::tcsetattr(tty, TCSANOW, &modeToRestore);
  }
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(signal, &defaultAction, nullptr);
  (void)::raise(signal); // delivered as the handler returns, and ends the program
}

void installHandlers(int tty, const termios &saved) {
  modeToRestore = saved;
  ttyToRestore = tty;
  for (const int signal : endingSignals) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler != SIG_DFL) {
      continue; // an ignored signal stays ignored
    }
    struct sigaction action {};
    action.sa_handler = restoreAndResignal;
    sigemptyset(&action.sa_mask);
    // With all four masked, a second ending signal waits until the handler has put the mode back.
    for (const int other : endingSignals) {
      sigaddset(&action.sa_mask, other);
    }
    ::sigaction(signal, &action, nullptr);
  }
}

void removeHandlers() {
  for (const int signal : endingSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == restoreAndResignal) {
      struct sigaction defaultAction {};
      defaultAction.sa_handler = SIG_DFL;
      ::sigaction(signal, &defaultAction, nullptr);
    }
  }
  ttyToRestore = -1;
}

termios rawFrom(termios mode) {
  // Without ISIG, Ctrl+C arrives as byte 3 instead of raising SIGINT; without IXON, Ctrl+S and
  // Ctrl+Q arrive too.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  // A read blocks until one byte is there, with no time limit.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

} // namespace

RawMode::RawMode(int tty) : tty_(tty) {
  if (::tcgetattr(tty_, &saved_) != 0) {
    return;
  }
  // Installed before the mode changes, so that no signal can end the program with raw input left
  // on.
  installHandlers(tty_, saved_);
  const termios raw = rawFrom(saved_);
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued.
  if (::tcsetattr(tty_, TCSANOW, &raw) != 0) {
    removeHandlers();
    return;
  }
  active_ = true;
}

RawMode::~RawMode() { restore(); }

bool RawMode::restore() {
  if (!active_) {
    return true;
  }
  // Cleared even if the terminal then refuses the mode: a later call, the destructor's included,
  // does nothing and returns true.
  active_ = false;
  const bool restored = ::tcsetattr(tty_, TCSANOW, &saved_) == 0;
  removeHandlers();
  return restored;
}

} // namespace terminal
