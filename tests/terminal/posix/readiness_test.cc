/*
 * Checks the wait for a single descriptor against real pipes: it times out, finds the descriptor
 * ready, or fails. The fixture opens a new pipe for each test and closes both ends afterwards.
 */
#include "terminal/posix/readiness.h"

#include <gtest/gtest.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>

namespace {

using terminal::posix::Direction;
using terminal::posix::Readiness;
using terminal::posix::waitUntilReady;

class Pipe : public testing::Test {
public:
  Pipe(const Pipe &) = delete;
  Pipe &operator=(const Pipe &) = delete;

protected:
  // EXPECT rather than ASSERT, as ASSERT returns from the function, which a constructor does not
  // allow.
  Pipe() { EXPECT_EQ(::pipe(ends_.data()), 0); }
  ~Pipe() override {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }

  [[nodiscard]] int reader() const { return ends_[0]; }
  [[nodiscard]] int writer() const { return ends_[1]; }

private:
  std::array<int, 2> ends_{-1, -1};
};

TEST_F(Pipe, EmptyIsNotReadableWithinTheLimitAndWritableAtOnce) {
  EXPECT_EQ(waitUntilReady(reader(), Direction::reading, std::chrono::milliseconds(20)), Readiness::timedOut);
  // An empty pipe has room, so even a limit of 0 finds it writable.
  EXPECT_EQ(waitUntilReady(writer(), Direction::writing, std::chrono::milliseconds(0)), Readiness::ready);
}

// No limit at all only when negative: 0 looks once.
TEST_F(Pipe, ZeroLooksOnce) {
  EXPECT_EQ(waitUntilReady(reader(), Direction::reading, std::chrono::milliseconds(0)), Readiness::timedOut);
}

TEST_F(Pipe, ReadableOnceAByteHasArrived) {
  // ASSERT, because the wait below has no limit and would hang without the byte.
  ASSERT_EQ(::write(writer(), "x", 1), 1);
  EXPECT_EQ(waitUntilReady(reader(), Direction::reading, std::nullopt), Readiness::ready);
}

TEST(Readiness, DescriptorsSelectCannotWatchFailAtOnce) {
  // An fd_set holds descriptors 0 to FD_SETSIZE - 1, so these lie just outside both ends.
  for (const int fd : {-1, FD_SETSIZE, FD_SETSIZE + 1}) {
    // Cleared so that an EBADF left by an earlier call cannot pass for this one's.
    errno = 0;
    EXPECT_EQ(waitUntilReady(fd, Direction::reading, std::nullopt), Readiness::failed) << fd;
    EXPECT_EQ(errno, EBADF) << fd;
  }
}

} // namespace
