#include "terminal/windows/held_terminal.h"

#include <windows.h>

#include <optional>

namespace terminal::windows::held {

namespace {

using signals::Action;
using signals::HoldState;
using signals::JobKind;
using signals::Outcome;

// Not in older SDK headers: keys as escape sequences in the records.
constexpr DWORD virtualTerminalInput = 0x0200;

struct Held {
  HANDLE console;
  HoldState state{JobKind::ordinary}; // a console has no jobs to stop
  DWORD saved = 0;                    // the line input a wait switched out of
};

SRWLOCK lock = SRWLOCK_INIT;
// Global for the control handler's sake; changed only under the lock.
std::optional<Held> held;

class Locked {
public:
  Locked() { AcquireSRWLockExclusive(&lock); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;
  ~Locked() {
    if (!kept_) {
      ReleaseSRWLockExclusive(&lock);
    }
  }
  // Until the program ends.
  void keep() { kept_ = true; }

private:
  bool kept_ = false;
};

Outcome set(HANDLE console, DWORD mode) {
  return SetConsoleMode(console, mode) != 0 ? Outcome::done : Outcome::failed;
}

// No line input, no echo, and Ctrl+C read as a key rather than handled,
// with keys as key records even where an earlier program asked for escape
// sequences.
Outcome switchToRawInput(Held &console) {
  if (GetConsoleMode(console.console, &console.saved) == 0) {
    return Outcome::failed;
  }
  return set(console.console, console.saved & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                ENABLE_PROCESSED_INPUT | virtualTerminalInput));
}

// A console is the program's while it runs, and the system ends the program
// once the handler has put everything back.
Outcome perform(Held &console, Action action) {
  switch (action) {
  case Action::setRawInput: return switchToRawInput(console);
  case Action::setLineInput: return set(console.console, console.saved);
  default: return Outcome::done;
  }
}

bool carryOut(Held &console) {
  while (const std::optional<Action> action = console.state.next()) {
    console.state.report(perform(console, *action));
  }
  return !console.state.failed();
}

// Some consoles (Wine's) raise Ctrl+C as an event even with processed input
// off. During a wait it is a key: the wait is handed the key press it stands
// for, and the program goes on.
bool handedToTheWait(DWORD event) {
  if (event != CTRL_C_EVENT || !held || !held->state.rawOnTerminal()) {
    return false;
  }
  INPUT_RECORD press{};
  press.EventType = KEY_EVENT;
  press.Event.KeyEvent.bKeyDown = TRUE;
  press.Event.KeyEvent.wRepeatCount = 1;
  press.Event.KeyEvent.wVirtualKeyCode = 'C';
  press.Event.KeyEvent.uChar.UnicodeChar = L'\x03';
  press.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  DWORD written = 0;
  return WriteConsoleInputW(held->console, &press, 1, &written) != 0 && written == 1;
}

// An end from outside the program: Ctrl+Break, Ctrl+C outside a wait, the
// console window closed, logging off, shutting down.
BOOL WINAPI onEnding(DWORD event) {
  Locked locked;
  if (handedToTheWait(event)) {
    return TRUE;
  }
  if (held) {
    held->state.endingAsked(static_cast<int>(event));
    carryOut(*held);
    locked.keep();
  }
  return FALSE; // the next handler, in the end the system's, ends the program
}

template <typename Happening> bool change(Happening happening) {
  const Locked locked;
  if (!held) {
    return false;
  }
  happening(held->state);
  return carryOut(*held);
}

} // namespace

bool begin(void *console) {
  const Locked locked;
  if (held) {
    return false;
  }
  held.emplace(Held{.console = console});
  SetConsoleCtrlHandler(onEnding, TRUE);
  held->state.begin();
  return carryOut(*held);
}

void letGo() {
  const Locked locked;
  if (!held) {
    return;
  }
  held->state.letGo();
  carryOut(*held);
  SetConsoleCtrlHandler(onEnding, FALSE);
  held.reset();
}

bool beginWait(signals::Reading reading) {
  return change([reading](HoldState &state) { state.beginWait(reading); });
}

bool endWait(signals::Reading reading) {
  return change([reading](HoldState &state) { state.endWait(reading); });
}

} // namespace terminal::windows::held
