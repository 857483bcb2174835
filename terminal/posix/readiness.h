#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace terminal::posix {

enum class Direction : std::uint8_t { reading, writing };
enum class Readiness : std::uint8_t { ready, timedOut, failed };

// Blocks until fd can be read or written without blocking, or for at most
// timeLimit (none: no limit); a signal does not end the
// wait. Uses select, which serves terminals on every POSIX system (poll does
// not on macOS). A descriptor select cannot watch (at or above FD_SETSIZE)
// fails at once, with errno EBADF. Safe to call from a signal handler.
Readiness waitUntilReady(int fd, Direction direction, std::optional<std::chrono::milliseconds> timeLimit);

// fd is one that select can watch.
bool canWaitOn(int fd);

} // namespace terminal::posix
