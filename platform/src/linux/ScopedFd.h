// The one owner of a file descriptor on Linux: closed when it goes out of
// scope, moved but never copied.
#pragma once

#include <unistd.h>

#include <utility>

namespace xeb::posix {

class ScopedFd {
 public:
  // Takes fd, which may be -1 (no descriptor, as open() gives on failure).
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd() { reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor held, if any, and takes fd.
  void reset(int fd = -1) {
    // close() is not retried on EINTR: on Linux the descriptor is gone then.
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

  // Hands the descriptor over to the caller, who closes it from then on.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace xeb::posix
