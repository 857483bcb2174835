#pragma once

#include <utility>

namespace terminal::windows {

// Owns a handle to the console's input or its screen buffer, opened by name
// (CONIN$, CONOUT$) so that redirected standard streams change nothing, and
// closes it when it goes. Empty when the program has no console.
class ConsoleHandle {
public:
  explicit ConsoleHandle(const wchar_t *name);
  ConsoleHandle(const ConsoleHandle &) = delete;
  ConsoleHandle &operator=(const ConsoleHandle &) = delete;
  ~ConsoleHandle();

  [[nodiscard]] void *get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

private:
  void *handle_;
};

} // namespace terminal::windows
