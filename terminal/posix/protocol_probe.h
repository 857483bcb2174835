#pragma once

#include <cstdint>
#include <string>

namespace terminal::posix {

// The two questions asked at the start: kitty's keyboard flags, then the
// primary device attributes, which every terminal answers. A terminal whose
// attributes come with no flags before them does not speak the protocol.
inline constexpr const char *protocolQuery = "\x1b[?u\x1b[c";
// How long the program waits for the answer before it goes on without the
// protocol, and how long after asking a late reply is still kept out of the
// keys and the reads.
inline constexpr int answerMilliseconds = 200;
inline constexpr int lateReplyMilliseconds = 1000;

// Tells, from what the terminal sends after the questions, whether it speaks
// kitty's keyboard protocol, and keeps the replies apart from whatever the
// user typed meanwhile, which it hands back in order. Like the key decoder
// it does no I/O and knows no clock: each call says how many milliseconds
// have passed since the questions were asked.
class ProtocolProbe {
public:
  enum class Answer : std::uint8_t { unknown, speaks, doesNot };

  // The typed bytes that this byte lets go of (a reply yields none).
  std::string feed(unsigned char byte, int elapsed);
  // Called when timeLimit() has passed with no byte; lets go of what it held.
  std::string timeOut(int elapsed);

  // Milliseconds to wait for the next byte before timeOut().
  [[nodiscard]] int timeLimit(int elapsed) const;
  // The program may go on: the attributes have come, or the answer's time is up.
  [[nodiscard]] bool decided() const { return answer_ != Answer::unknown; }
  // The attributes, the last reply, have come.
  [[nodiscard]] bool replied() const { return replied_; }
  // A reply so late it is no reply any more; bytes need no longer pass
  // through here. Until then replies are kept out, whatever their order.
  [[nodiscard]] bool settled() const { return settled_; }
  [[nodiscard]] Answer answer() const { return answer_; }

private:
  enum class State : std::uint8_t { typed, escape, csi, marked };

  void passTime(int elapsed);
  std::string release();
  void takeReply(unsigned char final);

  State state_ = State::typed;
  std::string held_; // the start of what may be a reply
  bool flags_ = false;
  bool replied_ = false;
  bool settled_ = false;
  Answer answer_ = Answer::unknown;
};

} // namespace terminal::posix
