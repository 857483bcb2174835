#include "terminal/descriptor_io.h"

#include <io.h>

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

} // namespace terminal
