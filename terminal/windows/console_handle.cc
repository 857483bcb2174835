/*
 * Opens an existing console device by name, shared for reading and writing, and closes it on
 * destruction.
 */
#include "terminal/windows/console_handle.h"

#include <windows.h>

namespace terminal::windows {

ConsoleHandle::ConsoleHandle(const wchar_t *name)
    : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null.
  if (handle_ == INVALID_HANDLE_VALUE) {
    handle_ = nullptr;
  }
}

ConsoleHandle::~ConsoleHandle() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
  }
}

} // namespace terminal::windows
