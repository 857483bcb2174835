#pragma once

#include <cstdint>
#include <string>

namespace terminal::bytes {

// How long the program waits for the replies before it goes on without
// them, and how long after asking a late reply is still kept out of the
// keys and the reads.
inline constexpr int answerMilliseconds = 200;
inline constexpr int lateReplyMilliseconds = 1000;

// Tells, from what the terminal sends after the questions, whether it speaks
// kitty's keyboard protocol, and keeps the replies apart from whatever the
// user typed meanwhile, which it hands back in order. Like the key decoder
// it does no I/O and knows no clock: each call says how many milliseconds
// have passed since the questions were asked.
//
// The position report, ESC [ row ; column R, has the shape of a modified F3
// (Ctrl+F3 is ESC [ 1 ; 5 R): the first such sequence before the report has
// come is taken for it. Only an F3 typed in the instant between the
// questions and their replies, or typed ahead before the program started on
// a terminal that answers the attributes question with nothing, is lost so.
// Once the report has come, every such sequence is a key again.
class ProtocolProbe {
public:
  enum class Answer : std::uint8_t { unknown, speaks, doesNot };

  // The typed bytes that this byte lets go of (a reply yields none).
  std::string feed(unsigned char byte, int elapsed);
  // Called when timeLimit() has passed with no byte; lets go of what it kept
  // once the Esc delay has passed since its last byte, or replies are over.
  std::string timeOut(int elapsed);

  // Milliseconds to wait for the next byte before timeOut().
  [[nodiscard]] int timeLimit(int elapsed) const;
  // The program may go on: the last reply has come, or the answer's time is up.
  [[nodiscard]] bool decided() const { return answer_ != Answer::unknown; }
  // Nothing more is on its way: the position report, the last reply, has
  // come, or any reply would now be so late it is no reply any more. Bytes
  // need no longer pass through here; until then replies are kept out,
  // whatever their order.
  [[nodiscard]] bool settled() const { return settled_; }
  [[nodiscard]] Answer answer() const { return answer_; }

private:
  enum class State : std::uint8_t { typed, escape, csi, marked, position };

  static State replyAfter(State state, unsigned char byte);
  void passTime(int elapsed);
  std::string release();
  void takeReply(unsigned char final);
  void decide();

  State state_ = State::typed;
  std::string maybeReply_; // the start of what may be a reply
  int keptAt_ = 0;         // when its last byte came
  bool flags_ = false;
  bool flagsThenAttributes_ = false; // the attributes came, after the flags
  bool settled_ = false;
  Answer answer_ = Answer::unknown;
};

} // namespace terminal::bytes
