#include "terminal/posix/job_control.h"

#include "terminal/posix/signal_sets.h"

#include <unistd.h>

#include <cerrno>

namespace terminal::posix {

namespace {

using signals::JobKind;
using signals::Outcome;

volatile sig_atomic_t continues = 0;
volatile sig_atomic_t continuesAtStop = 0; // when the present stop became needed

extern "C" void countContinue(int /*signal*/) { continues = continues + 1; }
extern "C" void noteRefused(int /*signal*/) {}

sigset_t only(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  return set;
}

// Sets the terminal's mode with SIGTTOU caught: from the background the
// terminal refuses it, sending SIGTTOU to the whole job, and the call is
// cut short (errno EINTR) rather than retried for ever, as it would be for
// the first process of a PID namespace, which that signal cannot stop.
int setModeUnlessRefused(int tty, const termios &mode) {
  struct sigaction refused {};
  refused.sa_handler = noteRefused;
  sigemptyset(&refused.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGTTOU, &refused, &previous);
  int result = 0;
  {
    const SignalMask letThrough(SIG_UNBLOCK, only(SIGTTOU)); // blocked, it would let the call through
    result = ::tcsetattr(tty, TCSANOW, &mode);
  }
  const int error = errno;
  ::sigaction(SIGTTOU, &previous, nullptr);
  errno = error;
  return result;
}

// Waits as a stopped job does, until SIGCONT (fg or bg) or a signal that
// ends the program.
void waitAsIfStopped(sig_atomic_t before) {
  const SignalMask blocked(SIG_BLOCK, only(SIGCONT));
  sigset_t during = blocked.previous();
  sigdelset(&during, SIGCONT);
  for (const int signal : endingSignals) {
    sigdelset(&during, signal);
  }
  while (continues == before) {
    ::sigsuspend(&during);
  }
}

bool continuedSinceTheStop() { return continues != continuesAtStop; }

} // namespace

JobKind JobControl::kindOf(int tty) {
  if (::getpid() == 1) {
    return JobKind::namespaceInit;
  }
  return ::tcgetpgrp(tty) == 0 ? JobKind::foregroundUnknown : JobKind::ordinary;
}

Outcome JobControl::learnForeground() const {
  Outcome learnt = Outcome::refused;
  if (kind_ == JobKind::ordinary) {
    const pid_t foreground = ::tcgetpgrp(tty_);
    learnt = foreground < 0 || foreground == ::getpgrp() ? Outcome::done : Outcome::refused;
  } else {
    // Setting the mode the terminal already has changes nothing.
    termios mode{};
    learnt = ::tcgetattr(tty_, &mode) == 0 ? setMode(mode) : Outcome::failed;
  }
  if (learnt == Outcome::refused) {
    markStop(); // until the foreground, as a read from the background is stopped
  }
  return learnt;
}

Outcome JobControl::setMode(const termios &mode) const {
  if (kind_ == JobKind::ordinary) {
    // In the background SIGTTOU stops the job, and the call goes on once
    // it is in the foreground again.
    return ::tcsetattr(tty_, TCSANOW, &mode) == 0 ? Outcome::done : Outcome::failed;
  }
  if (setModeUnlessRefused(tty_, mode) == 0) {
    return Outcome::done;
  }
  return errno == EINTR ? Outcome::refused : Outcome::failed;
}

// A continue that came before the job's stop was made ends the stop before
// it begins; one that comes right after it ends it at once.
Outcome JobControl::awaitForeground() const {
  const EndingSignalsLetThrough endings;
  if (continuedSinceTheStop()) {
    return Outcome::done;
  }
  if (kind_ != JobKind::namespaceInit) {
    const sig_atomic_t before = continues;
    ::kill(0, SIGTTIN); // the whole job stops, as when it reads the terminal
    return continues != before ? Outcome::done : Outcome::failed;
  }
  // Its own SIGTTIN would only be mistaken for a read from the background.
  struct sigaction previous {};
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGTTIN, &ignored, &previous);
  ::kill(0, SIGTTIN);
  ::sigaction(SIGTTIN, &previous, nullptr);
  return awaitContinue();
}

// An ending that comes while stopped ends the program before anything is set again.
Outcome JobControl::stopJob() const {
  const EndingSignalsLetThrough endings;
  if (continuedSinceTheStop()) {
    return Outcome::done;
  }
  const sig_atomic_t before = continues;
  if (kind_ == JobKind::namespaceInit) {
    ::kill(0, SIGSTOP); // the rest of the job, so that its shell sees it stopped
    return awaitContinue();
  }
  struct sigaction previous {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, &previous);
  (void)::raise(SIGTSTP);
  {
    const SignalMask letThrough(SIG_UNBLOCK, only(SIGTSTP)); // the program stops here until SIGCONT
  }
  ::sigaction(SIGTSTP, &previous, nullptr);
  return continues != before ? Outcome::done : Outcome::failed;
}

// For the first process of a PID namespace, whose own stop signals do not
// stop it, when the rest of its job has been stopped: a continue that came
// meanwhile is passed on to the rest, which may have stopped after it.
Outcome JobControl::awaitContinue() {
  if (continuedSinceTheStop()) {
    continueJob(); // the rest of the job may have been stopped after it
    return Outcome::done;
  }
  waitAsIfStopped(continuesAtStop);
  return Outcome::done;
}

// Its own SIGCONT, counted as the call returns, is no continue from the
// shell.
void JobControl::continueJob() {
  (void)::kill(0, SIGCONT);
  markStop();
}

void JobControl::end(int signal) const {
  if (kind_ != JobKind::namespaceInit) {
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    ::sigaction(signal, &ending, nullptr);
    (void)::raise(signal);
    const SignalMask letThrough(SIG_UNBLOCK, only(signal)); // ends the program here
  }
  ::_exit(128 + signal); // as a shell reports a command ended by the signal
}

void JobControl::markStop() { continuesAtStop = continues; }

void JobControl::countContinues() { setAction(SIGCONT, countContinue, SA_RESTART); }

void JobControl::stopCountingContinues() { setAction(SIGCONT, SIG_DFL, 0); }

} // namespace terminal::posix
