#include "write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);  // then the write is tried again, whatever poll found
    } else if (n == 0) {
      errno = EIO;  // nothing written and no error: it would never end
      return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace console
