/*
 * Joins the Win32 console to the record decoder. Construction opens the console, notes its colours
 * and starts the hold on its input. A wait takes raw input from that hold, and while it lasts
 * readKey() copies records one by one into the decoder's own form until one completes a key.
 * Clearing uses only the screen handle and the noted colours.
 */
#include "terminal/windows/terminal_device.h"

#include "terminal/records/key_tables.h"
#include "terminal/records/record_decoder.h"

#include <windows.h>

#include <optional>

namespace terminal::windows {

namespace {

using records::ConsoleRecord;
namespace controlKey = records::controlKey;
namespace virtualKey = records::virtualKey;

ConsoleRecord::Kind kindOf(WORD eventType) {
  switch (eventType) {
  case MOUSE_EVENT: return ConsoleRecord::Kind::mouse;
  case WINDOW_BUFFER_SIZE_EVENT: return ConsoleRecord::Kind::windowSize;
  case MENU_EVENT: return ConsoleRecord::Kind::menu;
  case FOCUS_EVENT: return ConsoleRecord::Kind::focus;
  default: return ConsoleRecord::Kind::key;
  }
}

ConsoleRecord fieldsOf(const INPUT_RECORD &record) {
  // The event union holds a KeyEvent only under this type, so other records return here with just
  // their kind.
  if (record.EventType != KEY_EVENT) {
    return {.kind = kindOf(record.EventType)};
  }
  const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
  return {.kind = ConsoleRecord::Kind::key,
          .keyDown = key.bKeyDown != 0,
          .virtualKey = key.wVirtualKeyCode,
          .character = static_cast<char16_t>(key.uChar.UnicodeChar),
          .controlKeys = key.dwControlKeyState};
}

std::uint16_t currentColours(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (screen == nullptr || GetConsoleScreenBufferInfo(screen, &info) == 0) {
    // With no screen to ask, white without intensity on black: 4 | 2 | 1 = 7.
    return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  }
  return info.wAttributes;
}

} // namespace

// The decoder's own copies of the console's numbers.
static_assert(controlKey::rightAlt == RIGHT_ALT_PRESSED && controlKey::leftAlt == LEFT_ALT_PRESSED &&
              controlKey::rightCtrl == RIGHT_CTRL_PRESSED && controlKey::leftCtrl == LEFT_CTRL_PRESSED &&
              controlKey::shift == SHIFT_PRESSED && controlKey::numLock == NUMLOCK_ON &&
              controlKey::capsLock == CAPSLOCK_ON);
static_assert(virtualKey::tab == VK_TAB && virtualKey::clear == VK_CLEAR && virtualKey::shift == VK_SHIFT &&
              virtualKey::menu == VK_MENU && virtualKey::escape == VK_ESCAPE &&
              virtualKey::pageUp == VK_PRIOR && virtualKey::pageDown == VK_NEXT &&
              virtualKey::end == VK_END && virtualKey::home == VK_HOME && virtualKey::left == VK_LEFT &&
              virtualKey::up == VK_UP && virtualKey::right == VK_RIGHT && virtualKey::down == VK_DOWN &&
              virtualKey::insert == VK_INSERT && virtualKey::del == VK_DELETE &&
              virtualKey::numpad0 == VK_NUMPAD0 && virtualKey::numpad9 == VK_NUMPAD9 &&
              virtualKey::function(1) == VK_F1 && virtualKey::function(12) == VK_F12 &&
              virtualKey::function(24) == VK_F24);

// Members are set up in declaration order: screen_ is open before its colours are read, and input_
// before hold_ takes it. Destruction runs backwards, so the hold puts the mode back while the
// handle is still open.
TerminalDevice::TerminalDevice(BufferedInput & /*input*/)
    : input_(L"CONIN$"), screen_(L"CONOUT$"), colours_(currentColours(screen_.get())), hold_(input_) {}

void TerminalDevice::clearScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!screen_ || GetConsoleScreenBufferInfo(screen_.get(), &info) == 0) {
    return;
  }
  // The whole buffer counts, not just the visible window: 80 columns by 300 rows are 24000 cells.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD topLeft{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen_.get(), L' ', cells, topLeft, &done);
  // Characters and colours are stored apart; without this fill the blanks would keep the old
  // backgrounds.
  FillConsoleOutputAttribute(screen_.get(), colours_, cells, topLeft, &done);
  SetConsoleCursorPosition(screen_.get(), topLeft);
}

RawInput TerminalDevice::holdRawInput() { return hold_.rawInput(signals::Reading::keys); }

// Reads one record at a time, so that whatever follows the key stays queued.
std::optional<Key> TerminalDevice::readKey() {
  // Kept across records, because a character above U+FFFF comes as two: D83D yields no key, then
  // DE00 completes 1F600.
  records::RecordDecoder decoder;
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (ReadConsoleInputW(input_.get(), &record, 1, &read) == 0 || read != 1) {
      return std::nullopt;
    }
    if (const std::optional<Key> key = decoder.feed(fieldsOf(record))) {
      return key;
    }
  }
}

} // namespace terminal::windows
