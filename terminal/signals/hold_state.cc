#include "terminal/signals/hold_state.h"

namespace terminal::signals {

void HoldState::happen(Phase phase) {
  if (phase_ == Phase::ending) {
    return; // an ending is final
  }
  phase_ = phase;
  foreground_.reset(); // whose the terminal is may have changed since it was learnt
  failed_ = false;
}

int &HoldState::waitsFor(Reading reading) {
  switch (reading) {
  case Reading::keys: return keyWaits_;
  case Reading::replies: return replyWaits_;
  case Reading::quietSpell: return quietSpells_;
  }
  return keyWaits_;
}

void HoldState::want() {
  wanted_ = Modes{.raw = keyWaits_ > 0 || replyWaits_ > 0 || (quietSpells_ > 0 && !quietLapsed_),
                  .pushed = pushWanted_,
                  .disambiguated = pushWanted_ && keyWaits_ > 0};
}

void HoldState::begin() {
  foregroundWanted_ = true;
  asked_ = Asked::nothing;
  happen(Phase::applying);
}

void HoldState::speaksKeyboardProtocol() {
  pushWanted_ = true;
  asked_ = Asked::push;
  want();
  happen(Phase::applying);
}

void HoldState::beginWait(Reading reading) {
  ++waitsFor(reading);
  if (reading == Reading::quietSpell) {
    quietLapsed_ = false;
  }
  asked_ = Asked::wait;
  askedReading_ = reading;
  want();
  happen(Phase::applying);
}

void HoldState::endWait(Reading reading) {
  int &waits = waitsFor(reading);
  waits = waits > 0 ? waits - 1 : 0;
  asked_ = Asked::nothing;
  want();
  happen(Phase::applying);
}

// What the present change asked for cannot be had: it is no longer wanted.
void HoldState::giveUp() {
  switch (asked_) {
  case Asked::wait: --waitsFor(askedReading_); break;
  case Asked::push: pushWanted_ = false; break;
  case Asked::nothing: break;
  }
  asked_ = Asked::nothing;
  want();
  foregroundWanted_ = false;
  failed_ = true;
}

void HoldState::stopAsked() {
  lapseQuietSpell();
  happen(Phase::stopping);
}

void HoldState::quietSpellOver() {
  lapseQuietSpell();
  if (phase_ == Phase::applying) {
    asked_ = Asked::nothing;
    happen(Phase::applying);
  }
}

void HoldState::lapseQuietSpell() {
  quietLapsed_ = true;
  want();
}

void HoldState::endingAsked(int signal) {
  if (phase_ != Phase::ending) {
    endingSignal_ = signal;
  }
  happen(Phase::ending);
}

void HoldState::readInTheBackground() {
  jobStopped_ = true;
  lapseQuietSpell();
  happen(Phase::awaitingContinue);
}

void HoldState::letGo() {
  keyWaits_ = 0;
  replyWaits_ = 0;
  quietSpells_ = 0;
  pushWanted_ = false;
  asked_ = Asked::nothing;
  want();
  happen(Phase::applying);
}

Modes HoldState::target() const { return phase_ == Phase::applying ? wanted_ : Modes{}; }

// Out of the program's keys before the input mode changes, into them after,
// so that between the waits Ctrl+C interrupts as the user expects.
std::optional<Action> HoldState::stepTowards(Modes target) const {
  const Modes &now = onTerminal_;
  if (now.pushed && !target.pushed) {
    return Action::pop;
  }
  if (now.disambiguated && !target.disambiguated) {
    return Action::classic;
  }
  if (now.raw != target.raw) {
    return target.raw ? Action::setRawInput : Action::setLineInput;
  }
  if (!now.pushed && target.pushed) {
    return Action::pushClassic;
  }
  if (!now.disambiguated && target.disambiguated) {
    return Action::disambiguate;
  }
  return std::nullopt;
}

std::optional<Action> HoldState::next() {
  pending_.reset();
  if (ended_ || (failed_ && phase_ == Phase::applying)) {
    return std::nullopt; // until something else happens
  }
  if (refusalStoppedJob_) {
    pending_ = Action::continueJob; // a stop nobody asked for
  } else if (phase_ == Phase::awaitingContinue) {
    pending_ = Action::awaitContinue;
  } else {
    pending_ = towardsTarget();
  }
  if (pending_ == Action::awaitForeground || pending_ == Action::stopJob) {
    jobStopped_ = true;
  }
  return pending_;
}

// The modes brought to the phase's target once the job has the terminal;
// then, on the way out, the stop or the end.
std::optional<Action> HoldState::towardsTarget() {
  const Modes target = this->target();
  const bool changing = onTerminal_ != target || (phase_ == Phase::applying && foregroundWanted_);
  if (changing && !foreground_) {
    return Action::learnForeground;
  }
  if (changing && *foreground_ && onTerminal_ != target) {
    return stepTowards(target);
  }
  if (changing && !*foreground_ && phase_ == Phase::applying) {
    return Action::awaitForeground;
  }
  if (phase_ == Phase::applying) {
    foregroundWanted_ = false;
    return std::nullopt;
  }
  onTerminal_ = target; // from the background: what is on the terminal is the shell's to keep
  if (phase_ == Phase::stopping) {
    return Action::stopJob;
  }
  return jobStopped_ ? Action::continueJob : Action::end;
}

void HoldState::report(Outcome outcome) {
  if (!pending_) {
    return;
  }
  const Action action = *pending_;
  pending_.reset();
  switch (action) {
  case Action::learnForeground:
    // A terminal that cannot say keeps nothing from anyone.
    foreground_ = outcome != Outcome::refused;
    if (outcome == Outcome::refused) {
      refused();
    }
    break;
  case Action::awaitForeground:
  case Action::awaitContinue:
  case Action::stopJob: reportStop(action, outcome); break;
  case Action::continueJob:
    refusalStoppedJob_ = false;
    jobStopped_ = false;
    break;
  case Action::end: ended_ = true; break;
  default: reportStep(action, outcome); break;
  }
  jobStopped_ = jobStopped_ || refusalStoppedJob_;
}

// Where the terminal was asked by setting its mode, the refusal has stopped
// the rest of the job. That is the stop awaiting the foreground makes
// anyway; on the way out it is a stop nobody asked for, undone at once.
void HoldState::refused() {
  if (kind_ == JobKind::ordinary) {
    return;
  }
  jobStopped_ = true;
  // On the way to a stop the refusal's stop of the rest of the job is the
  // one asked for, which continuing it would undo for the others; on the way
  // to the end nothing of the job may stay stopped.
  refusalStoppedJob_ = refusalStoppedJob_ || phase_ == Phase::ending;
}

void HoldState::reportStop(Action stop, Outcome outcome) {
  jobStopped_ = false; // continued, or never stopped
  foreground_.reset();
  if (stop == Action::awaitForeground && outcome == Outcome::failed) {
    giveUp(); // an orphaned job: the terminal will never be the program's
  }
  if (stop != Action::awaitForeground) {
    phase_ = Phase::applying;
  }
}

void HoldState::reportStep(Action step, Outcome outcome) {
  if (outcome == Outcome::refused) {
    foreground_ = false; // lost it meanwhile
    refused();
    return;
  }
  if (outcome == Outcome::failed && phase_ == Phase::applying) {
    giveUp();
    return;
  }
  // On the way out, what cannot be put back is not tried again.
  switch (step) {
  case Action::setRawInput: onTerminal_.raw = true; break;
  case Action::setLineInput: onTerminal_.raw = false; break;
  case Action::pushClassic: onTerminal_.pushed = true; break;
  case Action::disambiguate: onTerminal_.disambiguated = true; break;
  case Action::classic: onTerminal_.disambiguated = false; break;
  case Action::pop: onTerminal_ = Modes{.raw = onTerminal_.raw}; break;
  default: break;
  }
}

} // namespace terminal::signals
