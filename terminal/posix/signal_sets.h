#pragma once

#include <array>
#include <csignal>

namespace terminal::posix {

// The signals that end the program, and with SIGTSTP and SIGALRM (the end
// of the quiet spell the questions are answered in) those the terminal's
// hold handles. SIGPIPE among them, as the terminal may be held quiet while
// the program writes to a pipe whose reader has gone.
inline constexpr std::array<int, 5> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
inline constexpr std::array<int, 7> handledSignals{SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                                   SIGPIPE, SIGTSTP, SIGALRM};

template <std::size_t size> sigset_t setOf(const std::array<int, size> &signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) {
    sigaddset(&set, signal);
  }
  return set;
}

// A handler for signal, which runs with the handled signals blocked.
inline void setAction(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = setOf(handledSignals);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// Changes which signals are blocked for as long as it lives.
class SignalMask {
public:
  SignalMask(int how, const sigset_t &signals) { ::sigprocmask(how, &signals, &previous_); }
  SignalMask(const SignalMask &) = delete;
  SignalMask &operator=(const SignalMask &) = delete;
  ~SignalMask() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

  [[nodiscard]] const sigset_t &previous() const { return previous_; }

private:
  sigset_t previous_{};
};

// The handled signals held back, so that no handler runs meanwhile.
class HandledSignalsBlocked : public SignalMask {
public:
  HandledSignalsBlocked() : SignalMask(SIG_BLOCK, setOf(handledSignals)) {}
};

// The ending signals let through, so that a wait can be ended.
class EndingSignalsLetThrough : public SignalMask {
public:
  EndingSignalsLetThrough() : SignalMask(SIG_UNBLOCK, setOf(endingSignals)) {}
};

} // namespace terminal::posix
