// Runs inside a Windows console (under Wine here): puts exact input records
// into the console while a wait reads it, and checks what each wait returns,
// that the input mode is as before afterwards, what a clear leaves in the
// screen buffer, and what an echoed word with control characters shows. Prints one line per check and exits 1
// if any failed.
//
//   console_test          every check
//   console_test mode     prints the console's input mode, for a harness
//   console_test wait     waits for a key, for the console events' checks

#include "terminal/controlling_terminal.h"
#include "terminal/streams/descriptor_io.h"
#include "terminal/streams/standard_streams.h"
#include "terminal/streams/text_writer.h"
#include "terminal/windows/console_handle.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

INPUT_RECORD key(bool down, WORD virtualKey, wchar_t character, DWORD controlKeys = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = controlKeys;
  return record;
}

// A key pressed and let go.
std::vector<INPUT_RECORD> press(WORD virtualKey, wchar_t character, DWORD controlKeys = 0) {
  return {key(true, virtualKey, character, controlKeys), key(false, virtualKey, character, controlKeys)};
}

INPUT_RECORD mouse() {
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  return record;
}

INPUT_RECORD windowSize() {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {100, 40};
  return record;
}

INPUT_RECORD focus() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

std::vector<INPUT_RECORD> operator+(std::vector<INPUT_RECORD> first,
                                    const std::vector<INPUT_RECORD> &second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct Case {
  const char *name;
  std::vector<INPUT_RECORD> records;
  std::vector<int> results; // of the waits, one after another
};

const std::vector<Case> &cases() {
  static const std::vector<Case> table{
      {"key_up_skipped", {key(false, 'A', L'a'), key(true, 'B', L'b')}, {'b'}},
      {"shift_alone_skipped",
       std::vector{key(true, VK_SHIFT, 0, SHIFT_PRESSED)} + press('A', L'A', SHIFT_PRESSED),
       {'A'}},
      {"mouse_window_focus_skipped", std::vector{mouse(), windowSize(), focus()} + press('K', L'k'), {'k'}},
      {"ctrl_c_is_a_key", press('C', 3, LEFT_CTRL_PRESSED), {3}},
      {"alt_x_is_special", press('X', L'x', LEFT_ALT_PRESSED), {0, 'x'}},
      {"altgr_q_types_at", press('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), {'@'}},
      {"f1_two_codes", press(VK_F1, 0), {0, 59}},
      {"up_two_codes", press(VK_UP, 0, ENHANCED_KEY), {0, 72}},
      {"ctrl_delete", press(VK_DELETE, 0, ENHANCED_KEY | RIGHT_CTRL_PRESSED), {0, 147}},
      {"surrogate_pair_one_key", {key(true, VK_PACKET, 0xD83D), key(true, VK_PACKET, 0xDE00)}, {0x1F600}},
      {"repeated_key", {key(true, 'R', L'r'), key(true, 'R', L'r'), key(false, 'R', L'r')}, {'r', 'r'}},
  };
  return table;
}

struct Injection {
  HANDLE console;
  std::vector<INPUT_RECORD> records;
};

// Puts the records into the console a moment after the wait has begun, as
// keys typed during it would arrive.
DWORD WINAPI inject(void *parameter) {
  const auto &injection = *static_cast<const Injection *>(parameter);
  Sleep(50);
  DWORD written = 0;
  WriteConsoleInputW(injection.console, injection.records.data(),
                     static_cast<DWORD>(injection.records.size()), &written);
  return 0;
}

class Checks {
public:
  void expect(bool ok, const std::string &what) {
    std::printf("%s %s\n", ok ? "ok" : "FAILED", what.c_str());
    failed_ = failed_ || !ok;
  }
  [[nodiscard]] int status() const { return failed_ ? 1 : 0; }

private:
  bool failed_ = false;
};

std::string listed(const std::vector<int> &values) {
  std::string text;
  for (const int value : values) {
    text += (text.empty() ? "" : " ") + std::to_string(value);
  }
  return text;
}

void checkWaits(Checks &checks, HANDLE console, const Case &tested) {
  FlushConsoleInputBuffer(console);
  DWORD before = 0;
  GetConsoleMode(console, &before);
  terminal::BufferedInput input(terminal::standardInput); // left alone: the console is asked nothing
  terminal::ControllingTerminal terminal(input);
  Injection injection{console, tested.records};
  HANDLE writer = CreateThread(nullptr, 0, inject, &injection, 0, nullptr);
  std::vector<int> results;
  for (std::size_t wait = 0; wait < tested.results.size(); ++wait) {
    results.push_back(terminal.waitForKey());
  }
  WaitForSingleObject(writer, INFINITE);
  CloseHandle(writer);
  DWORD after = 0;
  GetConsoleMode(console, &after);
  checks.expect(results == tested.results, std::string(tested.name) + ": waits gave " + listed(results) +
                                               ", want " + listed(tested.results));
  checks.expect(after == before, std::string(tested.name) + ": input mode as before");
}

// Leaves text in other colours, clears, and reads every cell back.
void checkClear(Checks &checks) {
  const terminal::windows::ConsoleHandle screenHandle(L"CONOUT$");
  HANDLE screen = screenHandle.get();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  const WORD startColours = FOREGROUND_GREEN | BACKGROUND_BLUE;
  SetConsoleTextAttribute(screen, startColours);
  terminal::BufferedInput input(terminal::standardInput); // left alone: the console is asked nothing
  terminal::ControllingTerminal terminal(input);          // takes the colours now in effect
  SetConsoleTextAttribute(screen, FOREGROUND_RED | BACKGROUND_GREEN | FOREGROUND_INTENSITY);
  DWORD done = 0;
  const std::wstring_view junk = L"left over";
  for (const SHORT row : {SHORT{0}, SHORT{3}, static_cast<SHORT>(info.dwSize.Y - 1)}) {
    WriteConsoleOutputCharacterW(screen, junk.data(), static_cast<DWORD>(junk.size()), {5, row}, &done);
    FillConsoleOutputAttribute(screen, FOREGROUND_RED | BACKGROUND_GREEN, 20, {0, row}, &done);
  }
  terminal.clearScreen();
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  std::wstring characters(cells, L'?');
  std::vector<WORD> attributes(cells, 0);
  ReadConsoleOutputCharacterW(screen, characters.data(), cells, {0, 0}, &done);
  const bool allCharactersRead = done == cells;
  ReadConsoleOutputAttribute(screen, attributes.data(), cells, {0, 0}, &done);
  CONSOLE_SCREEN_BUFFER_INFO cleared{};
  GetConsoleScreenBufferInfo(screen, &cleared);
  SetConsoleTextAttribute(screen, info.wAttributes);
  checks.expect(allCharactersRead && characters.find_first_not_of(L' ') == std::wstring::npos,
                "clear: every cell blank");
  checks.expect(done == cells && std::all_of(attributes.begin(), attributes.end(),
                                             [&](WORD colours) { return colours == startColours; }),
                "clear: every cell in the colours in effect at the start");
  checks.expect(cleared.dwCursorPosition.X == 0 && cleared.dwCursorPosition.Y == 0,
                "clear: cursor at the top left");
}

// A word that would retitle the window, echoed to the console and read back
// from the screen buffer; to a file (this program's output) it stays exact.
void checkEcho(Checks &checks) {
  checks.expect(terminal::echoFor(terminal::standardOutput) == terminal::Echo::exact,
                "echo: exact to a file");
  const int fd = _open("CONOUT$", _O_RDWR | _O_BINARY); // as a console hands its programs
  const terminal::Echo echo = terminal::echoFor(fd);
  checks.expect(echo ==
                    (GetConsoleOutputCP() == CP_UTF8 ? terminal::Echo::showC0AndC1 : terminal::Echo::showC0),
                "echo: controls shown on the console");
  const terminal::windows::ConsoleHandle screenHandle(L"CONOUT$");
  SetConsoleCursorPosition(screenHandle.get(), {0, 0});
  terminal::UnbufferedOutput output(fd);
  terminal::TextWriter(output, echo).echo("\x1b]0;owned\x07\x7f|");
  _close(fd);
  const std::wstring_view shown = L"^[]0;owned^G^?|";
  std::wstring characters(shown.size(), L'?');
  DWORD done = 0;
  ReadConsoleOutputCharacterW(screenHandle.get(), characters.data(), static_cast<DWORD>(characters.size()),
                              {0, 0}, &done);
  checks.expect(characters == shown, "echo: the console shows the word's controls in caret notation");
}

int printMode() {
  const terminal::windows::ConsoleHandle console(L"CONIN$");
  DWORD mode = 0;
  if (GetConsoleMode(console.get(), &mode) == 0) {
    return 1;
  }
  std::printf("%#lx\n", mode);
  return 0;
}

// The program's own wait, in a process of its own for a console event to
// reach; its status says whether the wait ended, taking the event as its key.
constexpr int waitEnded = 3;

int waitForever() {
  terminal::BufferedInput input(terminal::standardInput); // left alone: the console is asked nothing
  terminal::ControllingTerminal terminal(input);
  terminal.waitForKey();
  return waitEnded;
}

// Raises a console event in one process, as the console raises it in each of
// its own: kernel32's CtrlRoutine on a new thread there. Wine's console makes
// no Ctrl+Break of its own, but runs the handlers for this one as Windows does.
bool raiseIn(HANDLE process, DWORD event) {
  auto *const routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (routine == nullptr) {
    return false;
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the thread's argument is the event's number
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine, reinterpret_cast<void *>(ULONG_PTR{event}),
                                     0, nullptr);
  if (thread == nullptr) {
    return false;
  }
  CloseHandle(thread);
  return true;
}

// A wait in a process of its own, and a console event raised there once it
// holds the input: Ctrl+C is the wait's key, Ctrl+Break and the window's
// closing end the program at the wait; either way the input mode is as before.
void checkEventAtAWait(Checks &checks, HANDLE console, const std::string &name, DWORD event, bool isTheKey) {
  FlushConsoleInputBuffer(console);
  DWORD before = 0;
  GetConsoleMode(console, &before);
  std::wstring commandLine = L"console_test.exe wait";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &child) == 0) {
    checks.expect(false, name + ": start the waiting process");
    return;
  }
  DWORD during = before;
  for (int tries = 0; tries < 100 && during == before; ++tries) {
    Sleep(50);
    GetConsoleMode(console, &during);
  }
  const bool raised = raiseIn(child.hProcess, event);
  const bool ended = raised && WaitForSingleObject(child.hProcess, 10000) == WAIT_OBJECT_0;
  DWORD status = 0;
  if (ended) {
    GetExitCodeProcess(child.hProcess, &status);
  } else {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, 10000);
  }
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  DWORD after = 0;
  GetConsoleMode(console, &after);
  checks.expect(during != before, name + ": the wait switched the input mode");
  checks.expect(raised, name + ": raised in the waiting process");
  checks.expect(ended, name + ": ended the program");
  checks.expect(
      ended && (status == waitEnded) == isTheKey,
      name + (isTheKey ? ": taken as the wait's key" : ": ended the program at the wait, not as its key"));
  checks.expect(after == before, name + ": input mode as before");
}

} // namespace

int main(int argc, char **argv) {
  (void)std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "mode") {
    return printMode();
  }
  if (command == "wait") {
    return waitForever();
  }
  const terminal::windows::ConsoleHandle console(L"CONIN$");
  Checks checks;
  checks.expect(static_cast<bool>(console), "a console to test in");
  if (!console) {
    return checks.status();
  }
  for (const Case &tested : cases()) {
    checkWaits(checks, console.get(), tested);
  }
  checkEventAtAWait(checks, console.get(), "ctrl_c_event", CTRL_C_EVENT, true);
  checkEventAtAWait(checks, console.get(), "ctrl_break_event", CTRL_BREAK_EVENT, false);
  checkEventAtAWait(checks, console.get(), "close_event", CTRL_CLOSE_EVENT, false);
  checkClear(checks);
  checkEcho(checks);
  return checks.status();
}
