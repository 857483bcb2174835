#include "terminal/streams/descriptor_io.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>

// The C runtime's descriptors in text mode, as the standard streams are on
// Windows: a line break goes out as CR LF, and CR LF comes in as a line break.
namespace terminal {

namespace {

unsigned int chunk(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = _write(fd, bytes.data(), chunk(bytes.size()));
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::ptrdiff_t readSome(int fd, char *buffer, std::size_t size) { return _read(fd, buffer, chunk(size)); }

// A console shows C1 controls only where its code page is UTF-8; in the
// others the bytes 80-9F are letters (u with diaeresis is 81 in code page 437).
Echo echoFor(int fd) {
  DWORD mode = 0;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands the handle out as an integer
  auto *const handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
    return Echo::exact;
  }
  return GetConsoleOutputCP() == CP_UTF8 ? Echo::showC0AndC1 : Echo::showC0;
}

} // namespace terminal
