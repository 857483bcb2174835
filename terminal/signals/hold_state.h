#pragma once

#include <cstdint>
#include <optional>

namespace terminal::signals {

// How the program's job learns whether it has the terminal, and what a
// refusal does to the rest of the job.
enum class JobKind : std::uint8_t {
  // tcgetpgrp names the foreground job; the job's own signals stop it.
  ordinary,
  // tcgetpgrp answers 0, the foreground job lying outside the program's PID
  // namespace: the terminal is asked by setting its mode to itself, and a
  // refusal sends SIGTTOU to the whole job, which stops the rest of it.
  foregroundUnknown,
  // As foregroundUnknown, and the first process of its PID namespace, which
  // its own stop signals cannot stop: it waits as if stopped instead.
  namespaceInit,
};

// What a wait reads, which decides how its raw input is asked for.
enum class Reading : std::uint8_t {
  keys,    // key presses: kitty's disambiguated keys where the terminal speaks it
  replies, // the terminal's replies among typing, with classic keys
  // The replies alone, until they have come, while the program goes on: not
  // taken up again after a stop, when the shell has had the terminal and
  // whatever came meanwhile is as much the shell's.
  quietSpell,
};

// What of the program's is in force on the terminal, or wanted there.
struct Modes {
  bool raw = false;           // the wait's raw input, not the user's line input
  bool pushed = false;        // the program's mode on kitty's keyboard stack
  bool disambiguated = false; // disambiguated keys within that mode
  bool operator==(const Modes &) const = default;
};

// One thing to do to the terminal or the job.
enum class Action : std::uint8_t {
  learnForeground, // is the program's job the terminal's foreground job?
  awaitForeground, // stop the job as a read from the background does, until continued
  setRawInput,     // save the terminal's line input, then switch it to raw input
  setLineInput,    // put the saved line input back
  pushClassic,     // kitty's keyboard sequences
  disambiguate,
  classic,
  pop,
  stopJob,       // stop the job as SIGTSTP does, until continued
  awaitContinue, // the terminal has stopped the rest of the job: wait as it does
  continueJob,   // continue what of the job the program has stopped
  end,           // end the program as its ending signal does
};

// How an action went. For learnForeground: done in the foreground, refused
// in the background, failed when the terminal cannot say (it has hung up).
// For the stops: done once continued, failed when nothing stopped the job
// (an orphaned job, which no shell will continue).
enum class Outcome : std::uint8_t { done, refused, failed };

// What the program's hold on its terminal does, as state with no I/O: told
// what happens (a wait begins or ends, a stop or an ending is asked for, the
// terminal reads from the background), it says one action at a time what to
// do, and is told how each went. The program's modes are set only once the
// job is known to have the terminal, put back before a stop or an ending
// only while it still has it (in the background the terminal is the
// shell's), and set again after a stop; what of its job the program
// stopped is continued before it ends.
class HoldState {
public:
  explicit HoldState(JobKind kind) : kind_(kind) {}

  // The hold begins: nothing is to be done until the job has the terminal.
  void begin();
  void speaksKeyboardProtocol();
  // Raw input is wanted while any wait lasts; a wait for keys and a quiet
  // spell for replies may overlap.
  void beginWait(Reading reading);
  void endWait(Reading reading);
  void stopAsked();
  void endingAsked(int signal);
  // For a namespace's first process: a read of the terminal from the
  // background, which has stopped the rest of its job.
  void readInTheBackground();
  // The quiet spell's time is up, whatever the program is doing.
  void quietSpellOver();
  // The hold ends: everything is put back.
  void letGo();

  // What to do next; none once the terminal and the job are as they should be.
  std::optional<Action> next();
  void report(Outcome outcome);

  // What was last asked for could not be had.
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] int endingSignal() const { return endingSignal_; }
  [[nodiscard]] bool rawOnTerminal() const { return onTerminal_.raw; }

private:
  enum class Phase : std::uint8_t { applying, stopping, awaitingContinue, ending };

  void happen(Phase phase);
  void lapseQuietSpell();
  int &waitsFor(Reading reading);
  void want();
  void giveUp();
  [[nodiscard]] Modes target() const;
  std::optional<Action> towardsTarget();
  [[nodiscard]] std::optional<Action> stepTowards(Modes target) const;
  void reportStep(Action step, Outcome outcome);
  void refused();
  void reportStop(Action stop, Outcome outcome);

  JobKind kind_;
  Phase phase_ = Phase::applying;
  Modes wanted_;
  Modes onTerminal_;
  int keyWaits_ = 0;
  int replyWaits_ = 0;
  int quietSpells_ = 0;
  bool quietLapsed_ = false; // by a stop, or its time being up
  bool pushWanted_ = false;
  // What the present change asked for, given up if it cannot be had.
  enum class Asked : std::uint8_t { nothing, wait, push } asked_ = Asked::nothing;
  Reading askedReading_ = Reading::keys;
  bool foregroundWanted_ = false;
  std::optional<bool> foreground_; // learnt for the present change
  bool jobStopped_ = false;        // by the program or by a refusal, not continued since
  bool refusalStoppedJob_ = false; // on the way out: to be continued at once
  bool failed_ = false;
  bool ended_ = false; // where ending is left to the system, nothing follows it
  int endingSignal_ = 0;
  std::optional<Action> pending_;
};

} // namespace terminal::signals
