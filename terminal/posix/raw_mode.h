#pragma once

#include <termios.h>

namespace terminal {

// Holds the terminal in raw input for as long as it lives: no echo, no line
// editing, and no keys that signal or stop the program, so every key reaches
// the reader; with escapes, also kitty's disambiguated keys, so that a lone
// Esc needs no delay. Nothing already typed is discarded on the way in or
// out. The terminal's hold puts the saved mode back should a signal end or
// stop the program meanwhile.
class RawMode {
public:
  RawMode(int tty, bool escapes);
  RawMode(const RawMode &) = delete;
  RawMode &operator=(const RawMode &) = delete;
  ~RawMode();

  [[nodiscard]] bool active() const { return active_; }

  // Puts the saved mode back; false if the terminal refused it.
  bool restore();

private:
  int tty_;
  bool escapes_;
  termios saved_{};
  bool active_ = false;
};

} // namespace terminal
