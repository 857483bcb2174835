/*
 * Builds the message of a StreamFailure, what was being done and then the reason, and prints it to
 * standard error. The reason comes as text or as an errno value that std::generic_category turns
 * into text.
 */
#include "terminal/streams/stream_failure.h"

#include "terminal/streams/descriptor_io.h"

#include <string>
#include <system_error>

namespace terminal {

namespace {

std::string describe(std::string_view doing, std::string_view reason) {
  std::string message(doing);
  message += ": ";
  message += reason;
  return message;
}

} // namespace

StreamFailure::StreamFailure(std::string_view doing, int error)
    : std::runtime_error(describe(doing, std::generic_category().message(error))) {}

StreamFailure::StreamFailure(std::string_view doing, std::string_view reason)
    : std::runtime_error(describe(doing, reason)) {}

void report(const StreamFailure &failure) {
  // Assembled whole, so that it goes to writeAll in one call.
  std::string line = "furniture: ";
  line += failure.what();
  line += '\n';
  (void)writeAll(standardError, line); // nothing is left to tell if this fails too
}

} // namespace terminal
