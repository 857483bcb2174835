/*
 * Switches the console to raw input on construction and puts the saved mode back once, by restore
 * or by the destructor, whichever comes first.
 */
#include "terminal/windows/raw_input.h"

#include "terminal/windows/terminal_hold.h"

#include <windows.h>

namespace terminal::windows {

namespace {

// Not in older SDK headers: keys as escape sequences in the records.
constexpr DWORD virtualTerminalInput = 0x0200;

} // namespace

RawInput::RawInput(void *console) : console_(console) {
  DWORD saved = 0;
  if (console_ == nullptr || GetConsoleMode(console_, &saved) == 0) {
    return;
  }
  saved_ = saved;
  const DWORD raw =
      saved & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | virtualTerminalInput);
  // Registered before the switch, so that a control event between the two calls finds a mode to
  // put back; a refused switch withdraws it.
  TerminalHold::beginWait(console_, saved_);
  active_ = SetConsoleMode(console_, raw) != 0;
  if (!active_) {
    TerminalHold::endWait();
  }
}

RawInput::~RawInput() { restore(); }

bool RawInput::restore() {
  if (!active_) {
    return true;
  }
  active_ = false;
  TerminalHold::endWait();
  return SetConsoleMode(console_, saved_) != 0;
}

} // namespace terminal::windows
