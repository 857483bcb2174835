#pragma once

#include "terminal/streams/word_echo.h"

#include <cstddef>
#include <string_view>

namespace terminal {

inline constexpr int standardInput = 0;
inline constexpr int standardOutput = 1;
inline constexpr int standardError = 2;

// Writes all of bytes. A descriptor that is full (non-blocking, with a slow
// reader) is waited for and a short write goes on with the rest, so nothing
// is dropped. False if the descriptor fails for good; errno says why. Safe
// to call from a signal handler.
bool writeAll(int fd, std::string_view bytes);

// Reads what has arrived, up to size bytes, waiting for input if there is
// none yet (also on a non-blocking descriptor). 0 at the end of input; -1 if
// the descriptor fails for good, errno saying why.
std::ptrdiff_t readSome(int fd, char *buffer, std::size_t size);

// How words echoed to fd must be written: shown where it is a terminal, so
// that nothing read can drive it, and exact where it is a file or a pipe.
Echo echoFor(int fd);

} // namespace terminal
