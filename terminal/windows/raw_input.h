#pragma once

namespace terminal::windows {

// Holds the console's input raw for as long as it lives: no line input, no
// echo, and Ctrl+C read as a key rather than handled, with keys arriving as
// key records even where an earlier program asked for escape sequences.
// Nothing already typed is discarded on the way in or out. The console's
// hold puts the saved mode back should the program be ended meanwhile. On
// no console it is not active.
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

} // namespace terminal::windows
