// The terminal's hold as timelines of what happens to it: each case says
// what happens in turn, how the system answers the actions the state asks
// for, and every action it asks for, in order.
#include "terminal/signals/hold_state.h"

#include "named_cases.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using terminal::signals::Action;
using terminal::signals::HoldState;
using terminal::signals::JobKind;
using terminal::signals::Outcome;
using terminal::signals::Reading;
using tests::PrintTo;

// Each of the three readings has a happening for its start and one for its end. The quiet spell
// has a third, quietSpellOver, for its time running out: line input is then due at once unless a
// wait still needs raw input, and the quietSpellEnds that follows asks for nothing more.
enum class Happening {
  begin,
  protocol,
  waitForKeys,
  waitForReplies,
  waitEnds,
  repliesEnd,
  quietSpell,
  quietSpellEnds,
  quietSpellOver,
  stop,
  ending,
  backgroundRead,
  letGo
};

// How the system answers one action; none: it is still under way (a stop,
// say) when the next thing happens, in a signal handler.
struct Answer {
  Action action;
  // Without an outcome, play reports nothing and goes on to the next moment, so the state sees a
  // new happening while its last action is still open.
  std::optional<Outcome> outcome;
};

// Something happens, and the system answers the actions that follow: the
// first unused answer for an action is its outcome, done where none is left.
struct Moment {
  // Answers belong to this moment alone; one that goes unused is not carried over to the next.
  Happening happening;
  // Empty by default, so that a moment where everything succeeds can be written as its happening
  // alone.
  std::vector<Answer> answers{};
};

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): fields in the order the rows read
struct Timeline {
  std::string name;
  JobKind kind;
  std::vector<Moment> moments;
  std::vector<Action> actions;
  // Read once, after the last moment. A failed setRawInput therefore leaves it true where the
  // timeline stops at the wait, and false where waitEnds and letGo follow.
  bool failed = false; // what was last asked for could not be had
};

// Asked again before the terminal is changed for a new happening, since the job may have lost the
// foreground meanwhile. Refused means that it is in the background: at a begin the state then
// awaits the foreground, and at an ending it leaves the terminal alone.
constexpr auto learn = Action::learnForeground;
constexpr auto await = Action::awaitForeground;
constexpr auto raw = Action::setRawInput;
constexpr auto line = Action::setLineInput;
constexpr auto push = Action::pushClassic;
constexpr auto disambiguate = Action::disambiguate;
// Undoes disambiguate when the wait for keys ends, while what was pushed stays until pop. A wait
// within a reading of replies therefore asks for classic but not for line input, which comes when
// the replies end.
constexpr auto classic = Action::classic;
// Undoes push at a stop, an ending or a letGo. At a wait it comes without classic before it, and
// ahead of line input.
constexpr auto pop = Action::pop;
constexpr auto stop = Action::stopJob;
// Asked for in the rows where a namespaceInit job reads from the background; the state learns the
// foreground anew once it is done.
constexpr auto awaitContinue = Action::awaitContinue;
// In these rows it comes just before end, where part of the job may still be stopped, so that
// nothing stays stopped once the program is gone.
constexpr auto resume = Action::continueJob;
constexpr auto end = Action::end;

constexpr auto done = Outcome::done;
// The job is not in the foreground, which can be waited out: a refused raw is followed by await,
// learn and raw again.
constexpr auto refused = Outcome::refused;
// The action cannot be had at all, so it is neither tried again nor undone: after a failed raw no
// line follows, and after a failed disambiguate no classic.
constexpr auto failed = Outcome::failed;

// These moments, toAKittyWait and the table are built at start-up in the order they stand here.
// The table copies the others and calls atAKittyWait, which reads begin, protocol and waitForKeys,
// so they must stay above it.
const Moment begin{Happening::begin};
const Moment protocol{Happening::protocol};
const Moment waitForKeys{Happening::waitForKeys};
const Moment waitForReplies{Happening::waitForReplies};
const Moment waitEnds{Happening::waitEnds};
const Moment repliesEnd{Happening::repliesEnd};
const Moment quietSpell{Happening::quietSpell};
const Moment quietSpellEnds{Happening::quietSpellEnds};
const Moment quietSpellOver{Happening::quietSpellOver};
// Named apart from stop, which is the action: the happening is the request, and stopJob comes only
// after the terminal has been put back.
const Moment stopAsked{Happening::stop};
const Moment endingAsked{Happening::ending};
const Moment letGo{Happening::letGo};

// In the foreground on a terminal that speaks kitty's protocol, at a wait:
// learn, push, learn, raw, disambiguate.
std::vector<Moment> atAKittyWait(std::vector<Moment> then) {
  std::vector<Moment> moments{begin, protocol, waitForKeys};
  moments.insert(moments.end(), then.begin(), then.end());
  return moments;
}
// What the three moments of atAKittyWait ask for when all is done: learn from begin, learn and
// push from protocol, then learn, raw and disambiguate from waitForKeys. A change to either must
// be made in both.
const std::vector<Action> toAKittyWait{learn, learn, push, learn, raw, disambiguate};

// Lets a row spell out only what follows the wait, with toAKittyWait as the usual first part.
std::vector<Action> after(const std::vector<Action> &before, const std::vector<Action> &then) {
  std::vector<Action> actions = before;
  actions.insert(actions.end(), then.begin(), then.end());
  return actions;
}

void happen(HoldState &state, Happening happening) {
  switch (happening) {
  case Happening::begin: state.begin(); break;
  case Happening::protocol: state.speaksKeyboardProtocol(); break;
  case Happening::waitForKeys: state.beginWait(Reading::keys); break;
  case Happening::waitForReplies: state.beginWait(Reading::replies); break;
  case Happening::waitEnds: state.endWait(Reading::keys); break;
  case Happening::repliesEnd: state.endWait(Reading::replies); break;
  case Happening::quietSpell: state.beginWait(Reading::quietSpell); break;
  case Happening::quietSpellEnds: state.endWait(Reading::quietSpell); break;
  case Happening::quietSpellOver: state.quietSpellOver(); break;
  case Happening::stop: state.stopAsked(); break;
  // The rows compare actions only, so the signal's number plays no part in what they expect.
  case Happening::ending: state.endingAsked(SIGTERM); break;
  case Happening::backgroundRead: state.readInTheBackground(); break;
  case Happening::letGo: state.letGo(); break;
  }
}

// The outcome of the first unused answer for an action; done where none is left.
std::optional<Outcome> answerTo(Action action, const std::vector<Answer> &answers, std::vector<bool> &used) {
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Skipping used answers lets a row answer the same action differently in turn. With {learn,
    // done}, {learn, refused} at a stop, the learn before the pop is done, the one after the stop
    // is refused, and a third finds no answer left and is done.
    if (!used[i] && answers[i].action == action) {
      used[i] = true;
      // May be empty, which is not the same as finding no answer: empty leaves the action under
      // way, while no match counts as done.
      return answers[i].outcome;
    }
  }
  return done;
}

// Plays the timeline; the actions asked for, up to the program's end.
std::vector<Action> play(HoldState &state, const std::vector<Moment> &moments) {
  // Counts the actions of the whole timeline, not of one moment, so a row must expect fewer than
  // this. Reaching it returns the list so far, and the comparison fails instead of the test
  // hanging.
  constexpr std::size_t bound = 100; // a state that never settles
  std::vector<Action> actions;
  for (const Moment &moment : moments) {
    happen(state, moment.happening);
    std::vector<bool> used(moment.answers.size(), false);
    // One happening can call for several actions, and each is chosen after the report on the one
    // before. The moment is over when the state asks for nothing more.
    while (const std::optional<Action> action = state.next()) {
      actions.push_back(*action);
      // The end is recorded but not reported, and later moments are not played, as the program
      // would be gone.
      if (*action == Action::end || actions.size() == bound) {
        return actions;
      }
      const std::optional<Outcome> outcome = answerTo(*action, moment.answers, used);
      if (!outcome) {
        break; // under way when the next thing happens
      }
      state.report(*outcome);
    }
  }
  return actions;
}

class HoldTimeline : public testing::TestWithParam<Timeline> {};

TEST_P(HoldTimeline, asksForEveryActionInOrder) {
  const Timeline &timeline = GetParam();
  HoldState state(timeline.kind);
  // Must run before failed() is read, since playing the moments is what brings the state to its
  // final result.
  EXPECT_EQ(play(state, timeline.moments), timeline.actions);
  EXPECT_EQ(state.failed(), timeline.failed);
}

// Moments on the left, actions on the right. For a stop at a kitty wait, learn, pop, line and stop
// put the terminal back and stop the job; once continued, learn, raw, push and disambiguate take
// the wait up again. If the first learn is refused in a foregroundUnknown job, pop and line are
// left out but the stop still comes. An ending follows the same path back, with end in place of
// stop. A row that gives no last value expects failed() to be false.
const Timeline timelines[] = {
    // What a run does in the foreground.
    {"a_wait_switches_to_raw_input_and_back",
     JobKind::ordinary,
     {begin, waitForKeys, waitEnds, letGo},
     {learn, learn, raw, learn, line}},
    {"with_kittys_protocol_a_wait_disambiguates_and_classic_keys_come_before_line_input", JobKind::ordinary,
     atAKittyWait({waitEnds, letGo}), after(toAKittyWait, {learn, classic, line, learn, pop})},
    {"a_quiet_spell_for_replies_keeps_classic_keys",
     JobKind::ordinary,
     {begin, protocol, waitForReplies, repliesEnd},
     {learn, learn, push, learn, raw, learn, line}},
    {"a_wait_within_a_quiet_spell_leaves_the_input_raw_when_it_ends",
     JobKind::ordinary,
     {begin, protocol, waitForReplies, waitForKeys, waitEnds, repliesEnd},
     {learn, learn, push, learn, raw, learn, disambiguate, learn, classic, learn, line}},
    {"a_protocol_learnt_during_a_wait_disambiguates_its_keys_at_once",
     JobKind::ordinary,
     {begin, waitForKeys, protocol, waitEnds},
     {learn, learn, raw, learn, push, disambiguate, learn, classic, line}},
    {"a_wait_whose_keys_cannot_be_had_is_no_longer_wanted",
     JobKind::ordinary,
     {begin, protocol, waitForReplies, {Happening::waitForKeys, {{disambiguate, failed}}}, repliesEnd},
     {learn, learn, push, learn, raw, learn, disambiguate, learn, line}},
    {"letting_go_at_a_wait_pops_before_line_input", JobKind::ordinary, atAKittyWait({letGo}),
     after(toAKittyWait, {learn, pop, line})},

    // The quiet spell while the replies to the questions may still come.
    {"a_wait_in_the_quiet_spell_leaves_the_input_raw_and_its_end_puts_line_input_back",
     JobKind::ordinary,
     {begin, quietSpell, waitForKeys, waitEnds, quietSpellEnds},
     {learn, learn, raw, learn, line}},
    {"a_quiet_spell_is_not_taken_up_again_after_a_stop",
     JobKind::ordinary,
     {begin, quietSpell, stopAsked, quietSpellEnds, waitForKeys},
     {learn, learn, raw, learn, line, stop, learn, raw}},
    {"a_stop_at_a_wait_in_the_quiet_spell_takes_up_the_wait_alone",
     JobKind::ordinary,
     {begin, quietSpell, waitForKeys, stopAsked, waitEnds},
     {learn, learn, raw, learn, line, stop, learn, raw, learn, line}},
    {"a_quiet_spell_whose_time_is_up_puts_line_input_back_before_it_ends",
     JobKind::ordinary,
     {begin, quietSpell, quietSpellOver, quietSpellEnds, waitForKeys},
     {learn, learn, raw, learn, line, learn, raw}},
    {"a_quiet_spell_whose_time_is_up_at_a_wait_leaves_the_wait_raw",
     JobKind::ordinary,
     {begin, quietSpell, waitForKeys, quietSpellOver, waitEnds, quietSpellEnds},
     {learn, learn, raw, learn, line}},
    {"a_read_from_the_background_ends_the_quiet_spell_too",
     JobKind::namespaceInit,
     {begin, quietSpell, {Happening::backgroundRead}},
     {learn, learn, raw, awaitContinue, learn, line}},

    // Started in the background, or never to be in the foreground.
    {"started_in_the_background_it_stops_until_it_has_the_terminal",
     JobKind::ordinary,
     {{Happening::begin, {{learn, refused}, {await, done}, {learn, refused}, {await, done}}}},
     {learn, await, learn, await, learn}},
    {"an_orphaned_job_gets_no_hold",
     JobKind::ordinary,
     {{Happening::begin, {{learn, refused}, {await, failed}}}},
     {learn, await},
     true},
    {"in_a_namespace_the_refusals_stop_of_the_job_is_the_one_that_awaits_the_foreground",
     JobKind::foregroundUnknown,
     {{Happening::begin, {{learn, refused}}}},
     {learn, await, learn}},
    {"ended_while_started_in_the_background_the_namespaces_first_process_continues_its_job",
     JobKind::namespaceInit,
     {{Happening::begin, {{learn, refused}, {await, std::nullopt}}}, endingAsked},
     {learn, await, resume, end}},

    // A stop asked for with SIGTSTP, at a wait.
    {"a_stop_puts_everything_back_and_fg_takes_it_up_again", JobKind::ordinary, atAKittyWait({stopAsked}),
     after(toAKittyWait, {learn, pop, line, stop, learn, raw, push, disambiguate})},
    {"a_stop_then_bg_waits_for_the_foreground_before_taking_anything_up", JobKind::ordinary,
     atAKittyWait({{Happening::stop, {{learn, done}, {learn, refused}}}}),
     after(toAKittyWait, {learn, pop, line, stop, learn, await, learn, raw, push, disambiguate})},
    {"ended_while_stopped_nothing_is_put_back_twice", JobKind::ordinary,
     atAKittyWait({{Happening::stop, {{stop, std::nullopt}}}, endingAsked}),
     after(toAKittyWait, {learn, pop, line, stop, resume, end})},
    {"the_namespaces_first_process_stopped_then_bg_then_ended_leaves_nothing_of_its_job_stopped",
     JobKind::namespaceInit,
     atAKittyWait({{Happening::stop, {{learn, done}, {learn, refused}, {await, std::nullopt}}}, endingAsked}),
     after(toAKittyWait, {learn, pop, line, stop, learn, await, resume, end})},

    {"in_a_namespace_a_stop_refused_from_the_background_keeps_the_rest_of_the_job_stopped",
     JobKind::foregroundUnknown, atAKittyWait({{Happening::stop, {{learn, refused}}}}),
     after(toAKittyWait, {learn, stop, learn, raw, push, disambiguate})},

    // An ending at a wait.
    {"an_ending_at_a_wait_puts_everything_back_then_ends", JobKind::ordinary, atAKittyWait({endingAsked}),
     after(toAKittyWait, {learn, pop, line, end})},
    {"an_ending_in_the_background_leaves_the_shells_terminal_alone", JobKind::ordinary,
     atAKittyWait({{Happening::ending, {{learn, refused}}}}), after(toAKittyWait, {learn, end})},
    {"an_ending_in_the_background_in_a_namespace_continues_what_the_refusal_stopped",
     JobKind::foregroundUnknown,
     {begin, waitForKeys, {Happening::ending, {{learn, refused}}}},
     {learn, learn, raw, learn, resume, end}},
    {"an_ending_where_the_terminal_refuses_the_line_input_continues_the_job",
     JobKind::foregroundUnknown,
     {begin, waitForKeys, {Happening::ending, {{line, refused}}}},
     {learn, learn, raw, learn, line, resume, end}},

    // The terminal refuses or fails.
    {"a_mode_refused_after_the_foreground_was_learnt_is_set_once_the_job_has_it",
     JobKind::foregroundUnknown,
     {begin, {Happening::waitForKeys, {{raw, refused}}}},
     {learn, learn, raw, await, learn, raw}},
    {"a_mode_that_cannot_be_set_fails_the_wait_and_nothing_is_put_back",
     JobKind::ordinary,
     {begin, {Happening::waitForKeys, {{raw, failed}}}, waitEnds, letGo},
     {learn, learn, raw}},
    {"a_terminal_hung_up_says_nothing_of_the_foreground_and_the_mode_then_fails",
     JobKind::foregroundUnknown,
     {begin, {Happening::waitForKeys, {{learn, failed}, {raw, failed}}}},
     {learn, learn, raw},
     true},
    {"a_pop_that_fails_at_a_stop_is_not_tried_again_and_line_input_still_is", JobKind::ordinary,
     atAKittyWait({{Happening::stop, {{pop, failed}, {stop, std::nullopt}}}, endingAsked}),
     after(toAKittyWait, {learn, pop, line, stop, resume, end})},

    // A read of the terminal from the background by a namespace's first process.
    {"a_read_from_the_background_waits_as_the_stopped_job_does",
     JobKind::namespaceInit,
     {begin, {Happening::backgroundRead}, waitForKeys},
     {learn, awaitContinue, learn, raw}},
    {"ended_while_its_read_waits_it_continues_the_job",
     JobKind::namespaceInit,
     {begin, {Happening::backgroundRead, {{awaitContinue, std::nullopt}}}, endingAsked},
     {learn, awaitContinue, resume, end}},
};

// The empty prefix is allowed by GoogleTest and leaves the test names starting with HoldTimeline.
INSTANTIATE_TEST_SUITE_P(, HoldTimeline, testing::ValuesIn(timelines), CaseName());

} // namespace
