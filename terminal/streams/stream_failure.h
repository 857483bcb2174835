#pragma once

#include <stdexcept>
#include <string_view>

namespace terminal {

// What a failure to read standard input was doing.
inline constexpr std::string_view readingInput = "cannot read standard input";

// A standard stream that the system refused to read or write for good (a
// directory as input, a full disk, a closed pipe): the program cannot go on.
// Waiting for a slow or non-blocking stream is not a failure.
class StreamFailure : public std::runtime_error {
public:
  StreamFailure(std::string_view doing, int error);
  StreamFailure(std::string_view doing, std::string_view reason);
};

// Says on standard error, in one line after the program's name, why it ends.
void report(const StreamFailure &failure);

} // namespace terminal
