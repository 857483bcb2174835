#pragma once

// The platform's half of the terminal: posix/ or windows/ gives a
// TerminalDevice, each of the shape that KeyDevice names.
#ifdef _WIN32
#include "terminal/windows/terminal_device.h"
namespace terminal {
using windows::TerminalDevice;
} // namespace terminal
#else
#include "terminal/posix/terminal_device.h"
namespace terminal {
using posix::TerminalDevice;
} // namespace terminal
#endif

#include "terminal/keys/keys.h"
#include "terminal/streams/standard_streams.h"

#include <concepts>
#include <optional>

namespace terminal {

// Made on the standard input (into which what was typed ahead goes back),
// it clears the screen, holds raw input for one wait (not active() when the
// terminal cannot be used; restore() puts the saved mode back, false if
// the terminal refused) and reads one key press with it held, empty if the
// terminal fails.
template <typename Device>
concept KeyDevice = std::constructible_from<Device, BufferedInput &> && requires(Device device) {
  device.clearScreen();
  { device.holdRawInput().active() } -> std::same_as<bool>;
  { device.holdRawInput().restore() } -> std::same_as<bool>;
  { device.readKey() } -> std::same_as<std::optional<Key>>;
};

static_assert(KeyDevice<TerminalDevice>);

} // namespace terminal
