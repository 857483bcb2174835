#pragma once

namespace terminal::posix {

// Holds the terminal in raw input for as long as it lives: no echo, no line
// editing, and no keys that signal or stop the program, so every key reaches
// the reader; with kitty's keyboard protocol, also its disambiguated keys, so that a lone
// Esc needs no delay. Nothing already typed is discarded on the way in or
// out. The terminal's hold puts the saved mode back should a signal end or
// stop the program meanwhile. On no terminal (tty below 0) it is not active.
class RawInput {
public:
  RawInput(int tty, bool keyboardProtocol);
  RawInput(const RawInput &) = delete;
  RawInput &operator=(const RawInput &) = delete;
  ~RawInput();

  [[nodiscard]] bool active() const { return active_; }

  // Puts the saved mode back; false if the terminal refused it.
  bool restore();

private:
  bool active_ = false;
};

} // namespace terminal::posix
