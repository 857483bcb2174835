#pragma once

#include "terminal/bytes/event.h"

#include <chrono>
#include <cstdint>

namespace terminal::bytes {

// How long the program waits for the replies before it goes on without
// them, and how long after asking a late reply is still kept out of the
// keys and the reads.
inline constexpr std::chrono::milliseconds answerTime{200};
inline constexpr std::chrono::milliseconds lateReplyTime{1000};

// Tells, from the events the terminal sends after the questions, whether it
// speaks kitty's keyboard protocol, and claims the replies among them. Like
// the decoder it does no I/O and knows no clock: each call says how long it
// is since the questions were asked.
//
// The position report, ESC [ row ; column R, has the shape of a modified F3
// (Ctrl+F3 is ESC [ 1 ; 5 R): the first such event before the report has
// come is claimed as it. Only an F3 typed in the instant between the
// questions and their replies, or typed ahead before the program started on
// a terminal that answers the attributes question with nothing, is lost so.
// Once the report has come, every such event is a key again.
class ProtocolProbe {
public:
  enum class Answer : std::uint8_t { unknown, speaks, doesNot };

  // True if the event is a reply, which is then the probe's.
  bool claimReply(const Event &event, std::chrono::milliseconds sinceAsked);
  // Time has passed with nothing from the terminal.
  void timedOut(std::chrono::milliseconds sinceAsked);

  // How long after asking the probe's next time is up (the answer's, then the
  // late replies'); none once settled.
  [[nodiscard]] TimeLimit timeLimit() const;
  // The program may go on: the last reply has come, or the answer's time is up.
  [[nodiscard]] bool answered() const { return answer_ != Answer::unknown; }
  // Nothing more is on its way: the position report, the last reply, has
  // come, or any reply would now be so late it is no reply any more.
  [[nodiscard]] bool settled() const { return settled_; }
  [[nodiscard]] Answer answer() const { return answer_; }

private:
  void decide();

  bool flags_ = false;
  bool flagsThenAttributes_ = false; // the attributes came, after the flags
  bool settled_ = false;
  Answer answer_ = Answer::unknown;
};

} // namespace terminal::bytes
