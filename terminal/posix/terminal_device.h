#pragma once

#include "terminal/bytes/input_sorter.h"
#include "terminal/keys/keys.h"
#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/terminal_hold.h"
#include "terminal/streams/standard_streams.h"

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace terminal::posix {

// The bytes of a terminal one at a time, and the steady clock.
class TerminalBytes final : public bytes::ByteSource {
public:
  explicit TerminalBytes(int tty) : tty_(tty) {}

  bytes::Arrival readByte(bytes::TimeLimit timeLimit) override;
  Instant now() override;

private:
  int tty_;
};

// The program's controlling terminal, reached through /dev/tty. Without one,
// or without a hold on it (an orphaned job), clearing does nothing and no
// raw input can be held.
//
// At the start it asks the terminal whether it speaks kitty's keyboard
// protocol, and goes on at once. Until the replies have come (a second at
// most), the terminal is held out of echo and line input, so that no reply
// shows or reaches a read: the waits read keys as ever, and the line reads,
// when standard input is this terminal, are edited here by the terminal's
// own rules. Whatever the user typed ahead is kept, in order: a wait takes
// the first key not yet read, the reads a line at a time.
class TerminalDevice final : public LineSource {
public:
  explicit TerminalDevice(BufferedInput &input);
  TerminalDevice(const TerminalDevice &) = delete;
  TerminalDevice &operator=(const TerminalDevice &) = delete;
  ~TerminalDevice() override;

  void clearScreen();
  // Raw input for one wait; not active when the terminal cannot be used.
  RawInput holdRawInput();
  // One key press, read with the input held raw; empty if the terminal fails.
  std::optional<Key> readKey();
  // A line for the reads, edited here while the terminal is held raw or
  // keeps what was typed ahead; none: the reads read standard input.
  std::optional<std::string> nextLine() override;

private:
  void ask();
  RawInput rawInput(signals::Reading reading);
  void settle();
  [[nodiscard]] std::size_t queuedBytes() const;
  void takeArrivedForTheReads();
  std::optional<std::string> editLine();

  BufferedInput &standardInput_;
  FileDescriptor tty_;
  bool understandsEscapes_;
  TerminalHold hold_;
  termios lineInput_{}; // the terminal's own, whose rules the edited lines keep
  TerminalBytes bytes_;
  bytes::InputSorter sorter_;
  std::optional<RawInput> quiet_; // while a reply may still come
  bool readTheTerminal_ = false;
};

} // namespace terminal::posix
