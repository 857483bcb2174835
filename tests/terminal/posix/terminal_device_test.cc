// What the waits return on a real terminal: each case runs in a child process
// that leads a session of its own, with a new pseudo-terminal as its
// controlling terminal and the keys already typed on it.
#include "terminal/controlling_terminal.h"

#include "named_cases.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using tests::PrintTo;

// A pseudo-terminal pair, both sides open for the test's whole run so that
// the terminal is never hung up.
class PseudoTerminal {
public:
  PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      name_ = ::ptsname(master_);
      slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    }
  }
  PseudoTerminal(const PseudoTerminal &) = delete;
  PseudoTerminal &operator=(const PseudoTerminal &) = delete;
  ~PseudoTerminal() { hangUp(); }

  // Closes the terminal's last open side but the child's: it is hung up.
  void hangUp() {
    for (int *fd : {&slave_, &master_}) {
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
    }
  }

  [[nodiscard]] bool open() const { return slave_ >= 0; }
  [[nodiscard]] const std::string &name() const { return name_; }
  // A wait holds the terminal: its input is raw.
  [[nodiscard]] bool raw() const {
    termios mode{};
    return ::tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
  }
  void type(const std::string &keys) const {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

private:
  int master_;
  int slave_ = -1;
  std::string name_;
};

// In the child: the terminal named, if any, made the controlling one.
void takeAsControllingTerminal(const std::optional<std::string> &terminalName) {
  ::alarm(10);                     // a wait that should have returned at once ends the child instead
  (void)::signal(SIGHUP, SIG_IGN); // a hang-up then fails the wait's read rather than ending the child
  ::setsid();                      // no controlling terminal, until one is taken
  if (terminalName) {
    const int tty = ::open(terminalName->c_str(), O_RDWR);
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) {
      ::_exit(2);
    }
  }
  ::setenv("TERM", "dumb", 1); // nothing asked: the keys typed are all there is
}

void report(int results, int code) {
  if (::write(results, &code, sizeof code) != sizeof code) {
    ::_exit(3);
  }
}

// In the child: the waits, each code written to `results`. Never returns.
[[noreturn]] void runWaits(const std::optional<std::string> &terminalName, int waits, int results) {
  takeAsControllingTerminal(terminalName);
  const int nothing = ::open("/dev/null", O_RDONLY);
  terminal::BufferedInput input(nothing);
  terminal::ControllingTerminal terminal(input);
  for (int wait = 0; wait < waits; ++wait) {
    report(results, terminal.waitForKey());
  }
  ::_exit(0);
}

// In the child: a wait of the terminal held, one of a second terminal made
// meanwhile, and one of the first again, then one of a terminal made once
// the first is gone.
[[noreturn]] void runHolds(const std::string &terminalName, int results) {
  takeAsControllingTerminal(terminalName);
  const int nothing = ::open("/dev/null", O_RDONLY);
  terminal::BufferedInput input(nothing);
  {
    terminal::ControllingTerminal first(input);
    report(results, first.waitForKey());
    {
      terminal::ControllingTerminal second(input);
      report(results, second.waitForKey());
    }
    report(results, first.waitForKey());
  }
  terminal::ControllingTerminal after(input);
  report(results, after.waitForKey());
  ::_exit(0);
}

void typeAtTheNextWait(const PseudoTerminal &pty, const std::string &keys) {
  for (int tries = 0; tries < 10000 && !pty.raw(); ++tries) { // until the wait reads, or 10 s
    ::usleep(1000);
  }
  pty.type(keys);
}

// The signal handlers reach one hold: a second made while the first lives
// holds nothing, and its end leaves the first's handlers and modes alone.
TEST(Holds, OneAtATime) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.open());
  pty.type("ab");
  std::array<int, 2> results{};
  ASSERT_EQ(::pipe(results.data()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    pty.hangUp();
    ::close(results[0]);
    runHolds(pty.name(), results[1]);
  }
  ::close(results[1]);
  std::vector<int> codes;
  for (int code = 0; ::read(results[0], &code, sizeof code) == sizeof code;) {
    codes.push_back(code);
    if (codes.size() == 3) {
      typeAtTheNextWait(pty, "c"); // only now: what the first terminal read is its own
    }
  }
  ::close(results[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  EXPECT_EQ(codes, (std::vector<int>{'a', -1, 'b', 'c'}));
  EXPECT_FALSE(pty.raw()); // the first's end put line input back
}

// What `waits` waits return with `typed` on the terminal, or with no
// terminal at all; the terminal is hung up once `hangUpAfter` have returned.
std::vector<int> waitsReturn(const std::optional<std::string> &typed, int waits, int hangUpAfter) {
  PseudoTerminal pty;
  EXPECT_TRUE(pty.open());
  if (typed) {
    pty.type(*typed);
  }
  std::array<int, 2> results{};
  EXPECT_EQ(::pipe(results.data()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    pty.hangUp(); // the child's copies: the parent's close alone then hangs it up
    ::close(results[0]);
    runWaits(typed ? std::optional(pty.name()) : std::nullopt, waits, results[1]);
  }
  ::close(results[1]);
  std::vector<int> codes;
  int code = 0;
  while (::read(results[0], &code, sizeof code) == sizeof code) {
    codes.push_back(code);
    if (static_cast<int>(codes.size()) == hangUpAfter) {
      for (int tries = 0; tries < 10000 && !pty.raw(); ++tries) { // until the next wait reads, or 10 s
        ::usleep(1000);
      }
      pty.hangUp();
    }
  }
  ::close(results[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  return codes;
}

struct Case {
  const char *name;
  std::optional<std::string> typed;
  std::vector<int> codes;
  int hangUpAfter = -1; // codes returned before the terminal is hung up
};

class Waits : public testing::TestWithParam<Case> {};

TEST_P(Waits, ReturnTheseCodes) {
  const Case &wanted = GetParam();
  EXPECT_EQ(waitsReturn(wanted.typed, static_cast<int>(wanted.codes.size()), wanted.hangUpAfter),
            wanted.codes);
}

const Case cases[] = {
    {"without_a_terminal_a_wait_fails_at_once", std::nullopt, {-1, -1}},
    {"each_character_its_code", "q\t", {'q', 9}},
    // The second code needs no key: nothing more is typed for that wait.
    {"up_then_its_second_code", "\x1b[A", {0, 72}},
    {"alt_f6_then_a_letter", "\x1b[17;3~z", {0, 109, 'z'}},
    {"a_terminal_hung_up_at_a_wait_fails_it", "q", {'q', -1}, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, Waits, testing::ValuesIn(cases), CaseName());

} // namespace
