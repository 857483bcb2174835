/*
 * Turns a termios copy into the rules a line editor needs to act as the terminal's own line input
 * would. It reads only the structure passed in and makes no terminal call, so the rules are as
 * current as that copy. Control characters are looked up by slot, switches by flag bit, and
 * features outside POSIX are compiled in only where the system defines them.
 */
#include "terminal/posix/line_rules.h"

#include <unistd.h>

#include <optional>

namespace terminal::posix {

namespace {

std::optional<unsigned char> character(const termios &mode, std::size_t index) {
  const cc_t value = mode.c_cc[index];
#ifdef _POSIX_VDISABLE
  // A disabled slot holds an ordinary byte value, so it must become none here or it would pass for
  // a real character: where _POSIX_VDISABLE is 0, a slot of 0 gives none and 3 gives 3.
  if (value == _POSIX_VDISABLE) {
    return std::nullopt;
  }
#endif
  return static_cast<unsigned char>(value);
}

bool has(tcflag_t flags, tcflag_t flag) { return (flags & flag) != 0; }

} // namespace

lines::LineRules lineRulesOf(const termios &lineInput) {
  const tcflag_t local = lineInput.c_lflag;
  lines::LineRules rules{.erase = character(lineInput, VERASE),
                         .kill = character(lineInput, VKILL),
                         .endOfFile = character(lineInput, VEOF),
                         .endOfLine = character(lineInput, VEOL),
                         .interrupt = character(lineInput, VINTR),
                         .quit = character(lineInput, VQUIT),
                         .suspend = character(lineInput, VSUSP),
                         .signals = has(local, ISIG),
                         .returnIsBreak = has(lineInput.c_iflag, ICRNL),
                         .ignoreReturn = has(lineInput.c_iflag, IGNCR),
                         .echo = has(local, ECHO),
                         .echoErase = has(local, ECHOE),
                         .echoKillErase = false,
                         .echoKill = has(local, ECHOK),
                         .echoNewline = has(local, ECHONL),
                         .echoControl = false};
  // Beyond POSIX, where the system has them.
#ifdef VWERASE
  if (has(local, IEXTEN)) {
    // Without IEXTEN the terminal ignores this slot, whatever character it still holds.
    rules.wordErase = character(lineInput, VWERASE);
  }
#endif
#ifdef VEOL2
  if (has(local, IEXTEN)) {
    rules.endOfLine2 = character(lineInput, VEOL2);
  }
#endif
#ifdef ECHOKE
  rules.echoKillErase = has(local, ECHOKE);
#endif
#ifdef ECHOCTL
  rules.echoControl = has(local, ECHOCTL);
#endif
  return rules;
}

} // namespace terminal::posix
