#include "terminal/posix/terminal_device.h"

#include "terminal/bytes/protocol_probe.h"
#include "terminal/bytes/sequences.h"
#include "terminal/lines/line_editor.h"
#include "terminal/posix/line_rules.h"
#include "terminal/posix/readiness.h"
#include "terminal/streams/descriptor_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace terminal::posix {

namespace {

using bytes::Arrival;
using signals::Reading;

bool understandsEscapes() {
  const char *type = std::getenv("TERM");
  return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

// The terminal on a descriptor above the standard three: were one of them
// closed, the terminal must not take its number and receive its text.
FileDescriptor openTerminal() {
  FileDescriptor opened(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (opened && opened.get() <= STDERR_FILENO) {
    return FileDescriptor(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  }
  return opened;
}

// Standard input is this terminal: tcgetpgrp answers only for the
// controlling terminal.
bool inputIsTheTerminal() { return ::isatty(standardInput) == 1 && ::tcgetpgrp(standardInput) >= 0; }

// The signal a signal key typed at an edited line raises, as the terminal's
// line input would.
int signalNumber(lines::SignalKey key) {
  switch (key) {
  case lines::SignalKey::interrupt: return SIGINT;
  case lines::SignalKey::quit: return SIGQUIT;
  case lines::SignalKey::suspend: return SIGTSTP;
  }
  return SIGINT;
}

} // namespace

// The terminal is open without blocking, so that a byte another reader took
// after select saw it cannot hold the wait past its time limit.
Arrival TerminalBytes::readByte(bytes::TimeLimit timeLimit) {
  const std::optional<Instant> deadline = timeLimit ? std::optional(now() + *timeLimit) : std::nullopt;
  for (;;) {
    bytes::TimeLimit left;
    if (deadline) {
      left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()),
                      std::chrono::milliseconds(0));
    }
    switch (waitUntilReady(tty_, Direction::reading, left)) {
    case Readiness::timedOut: return {Arrival::Kind::timedOut};
    case Readiness::failed: return {Arrival::Kind::failed};
    case Readiness::ready: break;
    }
    unsigned char byte = 0;
    const ssize_t got = ::read(tty_, &byte, 1);
    if (got == 1) {
      return {Arrival::Kind::byte, byte};
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      return {Arrival::Kind::failed};
    }
  }
}

TerminalBytes::Instant TerminalBytes::now() { return std::chrono::steady_clock::now(); }

TerminalDevice::TerminalDevice(BufferedInput &input)
    : standardInput_(input), tty_(openTerminal()), understandsEscapes_(tty_ && understandsEscapes()),
      hold_(tty_), bytes_(tty_.get()), sorter_(bytes_, [this] {
        if (readTheTerminal_) { // the keys' mode matters only to what the program reads
          hold_.speaksKeyboardProtocol();
        }
      }) {
  if (hold_.active()) {
    (void)::tcgetattr(tty_.get(), &lineInput_); // in the foreground, so the user's own
  }
  // A terminal whose replies could not be waited for is asked nothing: they
  // would be echoed and read as the first line typed.
  if (understandsEscapes_ && hold_.active() && canWaitOn(tty_.get())) {
    ask();
  }
  standardInput_.readLinesFrom(this);
}

// Before the clear, so that a terminal that takes a question for something
// else (st restores the cursor) has the screen cleared right after it. The
// terminal stays out of echo and line input until no reply can come.
void TerminalDevice::ask() {
  RawInput asking = rawInput(Reading::quietSpell);
  if (!asking.active() || !writeAll(tty_.get(), bytes::protocolQuery)) {
    return;
  }
  sorter_.asked();
  quiet_.emplace(std::move(asking));
}

// The program does not stay for replies that may never come once it has
// read the terminal: a reply to an order typed whole before the terminal had
// read the questions then reaches the shell. A run that ends before reading
// it at all (its output failed, a signal) still takes in a late reply,
// which would otherwise show at the shell's prompt.
TerminalDevice::~TerminalDevice() {
  standardInput_.readLinesFrom(nullptr);
  if (quiet_ && !readTheTerminal_) {
    sorter_.awaitLateReplies();
  }
}

// Whether a reply may still come. Only once none can, with nothing typed
// ahead left, is line input the terminal's own again.
void TerminalDevice::settle() {
  sorter_.passTime();
  if (!quiet_ || sorter_.probing()) {
    return;
  }
  // What came in the quiet spell and is still queued is the edited reads',
  // which show it: the terminal's own line input would not.
  takeArrivedForTheReads();
  if (!sorter_.keepsTyping()) {
    quiet_.reset();
  }
}

void TerminalDevice::clearScreen() {
  if (understandsEscapes_ && hold_.active()) {
    writeAll(tty_.get(), bytes::clearScreen);
  }
}

// What the terminal holds unread, echoed already by its line input, or
// kept from its echo by the program's quiet spell: the line reads echo only
// the latter.
RawInput TerminalDevice::rawInput(Reading reading) {
  const bool quiet = hold_.rawOnTerminal();
  RawInput raw =
      reading == Reading::quietSpell ? hold_.quietSpell(bytes::lateReplyTime) : hold_.rawInput(reading);
  if (raw.active()) {
    sorter_.queuedNow(queuedBytes(), quiet);
  }
  return raw;
}

// Only when the reads read this terminal: otherwise what has arrived stays
// queued for the next wait, and the terminal's line input is not kept from it.
void TerminalDevice::takeArrivedForTheReads() {
  if (inputIsTheTerminal()) {
    sorter_.takeArrived(queuedBytes());
  }
}

std::size_t TerminalDevice::queuedBytes() const {
  int queued = 0;
  return ::ioctl(tty_.get(), FIONREAD, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

RawInput TerminalDevice::holdRawInput() { return rawInput(Reading::keys); }

// What was typed behind the wait's key is the reads', which show it as they
// take it, as if it had been typed at them: a whole order sent at once shows
// as when typed prompt by prompt.
std::optional<Key> TerminalDevice::readKey() {
  readTheTerminal_ = true;
  const std::optional<Key> key = sorter_.nextKey();
  if (key) {
    takeArrivedForTheReads();
  }
  settle();
  return key;
}

std::optional<std::string> TerminalDevice::nextLine() {
  settle();
  if (!inputIsTheTerminal() || (!quiet_ && !sorter_.keepsTyping())) {
    return std::nullopt;
  }
  const RawInput editing = rawInput(Reading::replies);
  if (!editing.active()) {
    return std::nullopt;
  }
  return editLine();
}

// As the terminal's line input would: what it shows, and the line once it
// is finished. A signal character signals the program, whose hold then
// ends or stops it.
std::optional<std::string> TerminalDevice::editLine() {
  readTheTerminal_ = true;
  lines::LineEditor editor(lineRulesOf(lineInput_));
  for (;;) {
    // Between lines, the terminal's own line input takes over as soon as no
    // reply can come and nothing typed ahead is left.
    const std::optional<bytes::InputSorter::Typed> typed =
        editor.empty() ? sorter_.nextTypedWhileProbing() : sorter_.nextTyped();
    if (!typed) {
      settle();
      if (quiet_ && sorter_.keepsTyping() && !sorter_.failed()) {
        continue; // typed in the instant since: still the edited reads'
      }
      return std::nullopt; // or the terminal failed, and the descriptor will say how
    }
    for (const char byte : typed->event.bytes) {
      const lines::Edit edit = editor.feed(static_cast<unsigned char>(byte));
      if (!edit.echo.empty() && typed->echo) {
        writeAll(tty_.get(), edit.echo);
      }
      switch (edit.kind) {
      case lines::Edit::Kind::line: return edit.line;
      case lines::Edit::Kind::endOfInput: return std::string();
      case lines::Edit::Kind::signal: (void)::raise(signalNumber(edit.signal)); break;
      case lines::Edit::Kind::typing: break;
      }
    }
  }
}

} // namespace terminal::posix
