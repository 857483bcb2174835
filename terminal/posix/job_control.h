#pragma once

#include "terminal/signals/hold_state.h"

#include <termios.h>

namespace terminal::posix {

// How the program's job learns whose the terminal is, sets the terminal's
// mode, stops, continues and ends: one way for each kind of job, chosen
// once at the start. Every call is async-signal-safe, for the signal
// handlers make them too.
class JobControl {
public:
  using Outcome = signals::Outcome;

  JobControl(int tty, signals::JobKind kind) : tty_(tty), kind_(kind) {}
  static signals::JobKind kindOf(int tty);

  [[nodiscard]] Outcome learnForeground() const;
  [[nodiscard]] Outcome setMode(const termios &mode) const;
  // Each waits until the job is continued, with the ending signals let through.
  [[nodiscard]] Outcome awaitForeground() const;
  [[nodiscard]] Outcome stopJob() const;
  [[nodiscard]] static Outcome awaitContinue();
  static void continueJob();
  [[noreturn]] void end(int signal) const;

  // Counts the SIGCONTs the program is sent, by which a stop is seen to
  // have happened and ended.
  static void countContinues();
  // A stop has become needed now: a continue from now on ends it, also one
  // that comes before the stop is made.
  static void markStop();
  static void stopCountingContinues();

private:
  int tty_;
  signals::JobKind kind_;
};

} // namespace terminal::posix
