#pragma once

#include "terminal/keys.h"
#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/key_decoder.h"
#include "terminal/posix/protocol_probe.h"
#include "terminal/posix/terminal_hold.h"
#include "terminal/streams.h"
#include "terminal/terminal.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

// The program's controlling terminal, reached through /dev/tty so that it
// serves with standard input and output redirected. Without one, or without
// a hold on it (an orphaned job), clearing does nothing and a wait returns -1
// at once.
//
// At the start it asks the terminal whether it speaks kitty's keyboard
// protocol, with the terminal out of echo and line input until the answer
// has come (200 ms at most; a later reply, up to a second after asking, is
// still taken in by the first wait, which then waits for it too). Whatever
// the user typed meanwhile is kept, in order: for the waits, and what the
// first wait leaves goes to the standard input, input, when that is this
// terminal.
class ControllingTerminal final : public Terminal {
public:
  explicit ControllingTerminal(BufferedInput &input);
  ControllingTerminal(const ControllingTerminal &) = delete;
  ControllingTerminal &operator=(const ControllingTerminal &) = delete;
  ~ControllingTerminal() override;

  void clearScreen() override;
  int waitForKey() override;

private:
  enum class Heard : std::uint8_t { byte, pause, timedOut, failure };

  void ask();
  Heard listen(int timeLimit);
  Arrival nextByte(int timeLimit);
  void takeInLateReplies();
  [[nodiscard]] bool probing() const;
  [[nodiscard]] int sinceAsked() const;

  BufferedInput &standardInput_;
  FileDescriptor tty_;
  bool escapes_; // the terminal understands escape sequences
  TerminalHold hold_;
  bool keyboardProtocol_ = false;
  ProtocolProbe probe_;
  std::optional<std::chrono::steady_clock::time_point> askedAt_;
  std::string typedAhead_; // typed while the program asked
  PendingCode pendingCode_;
};

} // namespace terminal
