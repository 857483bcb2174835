/*
 * Gives a descriptor a single owner, which can be moved but not copied, so that two owners don't
 * both close it.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace terminal::posix {

// Owns an open file descriptor and closes it when it goes.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor &operator=(FileDescriptor &&other) noexcept {
    // The old descriptor passes to other, whose destructor closes it; moving an object onto itself
    // changes nothing.
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

  [[nodiscard]] int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

private:
  int fd_;
};

} // namespace terminal::posix
