#include "terminal/windows/terminal_hold.h"

#include <windows.h>

#include <atomic>

namespace terminal::windows {

namespace {

// What the console's control handler, which runs on a thread of its own,
// must put back; set only while a wait holds the input raw.
std::atomic<HANDLE> heldConsole{nullptr};
std::atomic<DWORD> heldMode{0};

// Some consoles (Wine's) raise Ctrl+C as an event even with processed input
// off. During a wait it is a key: the wait is handed the key press it stands
// for, and the program goes on.
bool handedToTheWait(DWORD event) {
  const HANDLE console = heldConsole.load();
  if (event != CTRL_C_EVENT || console == nullptr) {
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
  return WriteConsoleInputW(console, &press, 1, &written) != 0 && written == 1;
}

BOOL WINAPI putBackOnEnding(DWORD event) {
  if (handedToTheWait(event)) {
    return TRUE;
  }
  if (const HANDLE console = heldConsole.exchange(nullptr)) {
    SetConsoleMode(console, heldMode.load());
  }
  return FALSE; // the next handler, in the end the system's, ends the program
}

} // namespace

TerminalHold::TerminalHold() { SetConsoleCtrlHandler(putBackOnEnding, TRUE); }

TerminalHold::~TerminalHold() { SetConsoleCtrlHandler(putBackOnEnding, FALSE); }

void TerminalHold::beginWait(void *console, unsigned long saved) {
  heldMode = saved;
  heldConsole = console;
}

void TerminalHold::endWait() { heldConsole = nullptr; }

} // namespace terminal::windows
