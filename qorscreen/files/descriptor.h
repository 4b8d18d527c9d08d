// An open file descriptor with one owner, closed when it goes away.
#pragma once

#include <unistd.h>

#include <utility>

namespace seqfile {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Takes other's descriptor; the one held before is closed with other.
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  // Closed unchecked: a descriptor that only read, or whose writing is given up, has nothing
  // that closing could lose.
  ~Descriptor() {
    if (fd_ >= 0) (void)close(fd_);
  }

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes a file that was written, where a failing close may have lost what was written: 0, or
  // -1 with errno set.
  int Close() { return close(std::exchange(fd_, -1)); }

 private:
  int fd_ = -1;
};

}  // namespace seqfile
