#pragma once

#include "terminal/bytes/input_sorter.h"
#include "terminal/keys/keys.h"
#include "terminal/posix/file_descriptor.h"
#include "terminal/posix/terminal_hold.h"
#include "terminal/streams/standard_streams.h"

#include <chrono>
#include <optional>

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
// protocol, with the terminal out of echo and line input until the answer
// has come (200 ms at most; a later reply, up to a second after asking, is
// still kept from the keys by the first wait, which waits for it). Whatever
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
  void ask();

  BufferedInput &standardInput_;
  FileDescriptor tty_;
  bool understandsEscapes_;
  TerminalHold hold_;
  TerminalBytes bytes_;
  bytes::InputSorter sorter_;
};

} // namespace terminal::posix
