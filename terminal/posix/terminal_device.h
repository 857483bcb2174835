#pragma once

#include "terminal/keys.h"
#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/key_decoder.h"
#include "terminal/posix/protocol_probe.h"
#include "terminal/posix/raw_input.h"
#include "terminal/posix/terminal_hold.h"
#include "terminal/streams.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal::posix {

// The program's controlling terminal, reached through /dev/tty. Without one,
// or without a hold on it (an orphaned job), clearing does nothing and no
// raw input can be held.
//
// At the start it asks the terminal whether it speaks kitty's keyboard
// protocol, with the terminal out of echo and line input until the answer
// has come (200 ms at most; a later reply, up to a second after asking, is
// still taken in by the first wait, which then waits for it too). Whatever
// the user typed meanwhile is kept, in order: for the waits, and what the
// first wait leaves goes to the standard input, input, when that is this
// terminal.
class TerminalDevice {
public:
  explicit TerminalDevice(BufferedInput &input);
  TerminalDevice(const TerminalDevice &) = delete;
  TerminalDevice &operator=(const TerminalDevice &) = delete;
  ~TerminalDevice();

  void clearScreen();
  // Raw input for one wait; not active when the terminal cannot be used.
  RawInput holdRawInput();
  // One key press, read with the input held raw; empty if the terminal fails.
  std::optional<Key> readKey();

private:
  enum class Heard : std::uint8_t { byte, pause, timedOut, failure };

  void ask();
  Heard listen(int timeLimit);
  Arrival nextByte(int timeLimit);
  void takeInLateReplies();
  void takeInReportsBehind();
  [[nodiscard]] bool probing() const;
  [[nodiscard]] int sinceAsked() const;

  BufferedInput &standardInput_;
  FileDescriptor tty_;
  bool escapes_; // the terminal understands escape sequences
  TerminalHold hold_;
  bool keyboardProtocol_ = false;
  ProtocolProbe probe_;
  std::optional<std::chrono::steady_clock::time_point> askedAt_;
  std::string typedAhead_; // typed while the program asked, or behind a key
  // When the last byte came from the terminal, and whether the byte a wait
  // was handed last had been held back since: its pause has partly passed.
  std::chrono::steady_clock::time_point lastArrival_;
  bool heldBack_ = false;
};

} // namespace terminal::posix
