#include "terminal/posix/held_terminal.h"

#include "terminal/bytes/sequences.h"
#include "terminal/posix/job_control.h"
#include "terminal/posix/signal_sets.h"
#include "terminal/streams/descriptor_io.h"

#include <sys/time.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>

namespace terminal::posix::held {

namespace {

using signals::Action;
using signals::HoldState;
using signals::JobKind;
using signals::Outcome;
namespace keyboard = bytes::keyboard;

struct Held {
  int tty;
  JobControl job;
  HoldState state;
  termios saved{}; // the line input a wait switched out of
};
// Global for the handlers' sake; changed only with the handled signals blocked.
std::optional<Held> held;

termios rawFrom(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

Outcome written(int tty, std::string_view sequence) {
  return writeAll(tty, sequence) ? Outcome::done : Outcome::failed;
}

// The mode is read here, in the foreground, so that it is the user's and
// not what the shell had meanwhile.
Outcome switchToRawInput(Held &terminal) {
  if (::tcgetattr(terminal.tty, &terminal.saved) != 0) {
    return Outcome::failed;
  }
  return terminal.job.setMode(rawFrom(terminal.saved));
}

Outcome perform(Held &terminal, Action action) {
  const JobControl &job = terminal.job;
  switch (action) {
  case Action::learnForeground: return job.learnForeground();
  case Action::awaitForeground: return job.awaitForeground();
  case Action::setRawInput: return switchToRawInput(terminal);
  case Action::setLineInput: return job.setMode(terminal.saved);
  case Action::pushClassic: return written(terminal.tty, keyboard::pushClassic);
  case Action::disambiguate: return written(terminal.tty, keyboard::disambiguate);
  case Action::classic: return written(terminal.tty, keyboard::classic);
  case Action::pop: return written(terminal.tty, keyboard::pop);
  case Action::stopJob: return job.stopJob();
  case Action::awaitContinue: return JobControl::awaitContinue();
  case Action::continueJob: JobControl::continueJob(); return Outcome::done;
  case Action::end: job.end(terminal.state.endingSignal());
  }
  return Outcome::failed;
}

bool carryOut(Held &terminal) {
  while (const std::optional<Action> action = terminal.state.next()) {
    terminal.state.report(perform(terminal, *action));
  }
  return !terminal.state.failed();
}

// The handlers record what happened and carry out what the state says.

extern "C" void onEnding(int signal) {
  if (held) {
    held->state.endingAsked(signal);
    carryOut(*held); // ends the program
  }
}

extern "C" void onStop(int /*signal*/) {
  const int savedErrno = errno;
  if (held) {
    JobControl::markStop();
    held->state.stopAsked();
    carryOut(*held);
  }
  errno = savedErrno;
}

// Only for the first process of a PID namespace, which its own SIGTTIN does
// not stop: a read of the terminal from the background has stopped the rest
// of its job, and is made again once the job is continued, instead of being
// retried for ever.
extern "C" void onBackgroundRead(int /*signal*/) {
  const int savedErrno = errno;
  if (held) {
    JobControl::markStop();
    held->state.readInTheBackground();
    carryOut(*held);
  }
  errno = savedErrno;
}

// The quiet spell's time is up: no reply can come any more, so the terminal
// is the user's again, whatever the program is doing meanwhile.
extern "C" void onQuietSpellOver(int /*signal*/) {
  const int savedErrno = errno;
  if (held) {
    held->state.quietSpellOver();
    carryOut(*held);
  }
  errno = savedErrno;
}

bool atDefault(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_DFL; // an ignored signal stays ignored
}

bool handledHere(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler == onEnding || current.sa_handler == onStop ||
         current.sa_handler == onBackgroundRead || current.sa_handler == onQuietSpellOver;
}

void installHandlers(JobKind kind) {
  JobControl::countContinues();
  for (const int signal : handledSignals) {
    if (atDefault(signal)) {
      if (signal == SIGALRM) {
        setAction(signal, onQuietSpellOver, SA_RESTART);
      } else {
        setAction(signal, signal == SIGTSTP ? onStop : onEnding);
      }
    }
  }
  if (kind == JobKind::namespaceInit && atDefault(SIGTTIN)) {
    setAction(SIGTTIN, onBackgroundRead, SA_RESTART);
  }
}

// One shot of SIGALRM at the end of the quiet spell, where its handler is
// the hold's; zero: none.
void setQuietSpellAlarm(std::chrono::milliseconds lasting) {
  if (!handledHere(SIGALRM)) {
    return;
  }
  itimerval alarm{};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(lasting);
  alarm.it_value.tv_sec = static_cast<time_t>(seconds.count());
  alarm.it_value.tv_usec = static_cast<suseconds_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(lasting - seconds).count());
  ::setitimer(ITIMER_REAL, &alarm, nullptr);
}

void removeHandlers() {
  JobControl::stopCountingContinues();
  if (handledHere(SIGALRM)) {
    setQuietSpellAlarm(std::chrono::milliseconds(0));
    setAction(SIGALRM, SIG_IGN); // drops one already due, which the default would end the program with
    setAction(SIGALRM, SIG_DFL);
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN}) {
    if (handledHere(signal)) {
      setAction(signal, SIG_DFL);
    }
  }
}

template <typename Happening> bool change(Happening happening) {
  const HandledSignalsBlocked blocked;
  if (!held) {
    return false;
  }
  happening(held->state);
  return carryOut(*held);
}

} // namespace

bool begin(int tty) {
  const HandledSignalsBlocked blocked;
  if (held) {
    return false; // the handlers can reach only one
  }
  const JobKind kind = JobControl::kindOf(tty);
  held.emplace(Held{.tty = tty, .job = JobControl(tty, kind), .state = HoldState(kind)});
  installHandlers(kind);
  held->state.begin();
  if (!carryOut(*held)) {
    removeHandlers();
    held.reset();
    return false;
  }
  return true;
}

void letGo() {
  const HandledSignalsBlocked blocked;
  if (!held) {
    return;
  }
  held->state.letGo();
  carryOut(*held);
  removeHandlers();
  held.reset();
}

bool speaksKeyboardProtocol() {
  return change([](HoldState &state) { state.speaksKeyboardProtocol(); });
}

bool beginWait(signals::Reading reading) {
  return change([reading](HoldState &state) { state.beginWait(reading); });
}

bool endWait(signals::Reading reading) {
  return change([reading](HoldState &state) {
    if (reading == signals::Reading::quietSpell) {
      setQuietSpellAlarm(std::chrono::milliseconds(0));
    }
    state.endWait(reading);
  });
}

bool beginQuietSpell(std::chrono::milliseconds lasting) {
  return change([lasting](HoldState &state) {
    state.beginWait(signals::Reading::quietSpell);
    setQuietSpellAlarm(lasting);
  });
}

bool rawOnTerminal() {
  const HandledSignalsBlocked blocked;
  return held && held->state.rawOnTerminal();
}

} // namespace terminal::posix::held
