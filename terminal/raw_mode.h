#pragma once

#include <termios.h>

namespace terminal {

// Holds the terminal in raw input for as long as it lives: no echo, no line
// editing, and no keys that signal or stop the program, so every key reaches
// the reader. Nothing already typed is discarded on the way in or out. Should
// SIGINT, SIGTERM, SIGHUP or SIGQUIT end the program meanwhile, the saved mode
// is put back first.
class RawMode {
public:
  explicit RawMode(int tty);
  RawMode(const RawMode &) = delete;
  RawMode &operator=(const RawMode &) = delete;
  ~RawMode();

  [[nodiscard]] bool active() const { return active_; }

  // Puts the saved mode back; false if the terminal refused it.
  bool restore();

private:
  int tty_;
  termios saved_{};
  bool active_ = false;
};

} // namespace terminal
