#pragma once

namespace terminal {

// Holds the console's input raw for as long as it lives: no line input, no
// echo, and Ctrl+C read as a key rather than handled, with keys arriving as
// key records even where an earlier program asked for escape sequences.
// Nothing already typed is discarded on the way in or out.
class RawInput {
public:
  explicit RawInput(void *console);
  RawInput(const RawInput &) = delete;
  RawInput &operator=(const RawInput &) = delete;
  ~RawInput();

  [[nodiscard]] bool active() const { return active_; }

  // Puts the saved mode back; false if the console refused it.
  bool restore();

private:
  void *console_;
  unsigned long saved_ = 0;
  bool active_ = false;
};

// While it lives, an end that comes from outside the program (Ctrl+Break,
// Ctrl+C outside a wait, the console window closed, logging off, shutting
// down) puts back the input mode a wait has saved before the program ends.
// Ctrl+C raised as an event during a wait is the wait's key instead.
class EndingWatch {
public:
  EndingWatch();
  EndingWatch(const EndingWatch &) = delete;
  EndingWatch &operator=(const EndingWatch &) = delete;
  ~EndingWatch();
};

} // namespace terminal
