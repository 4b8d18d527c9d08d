// Opening a file, again when a signal interrupted the open.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace seqfile {

// An open that waits (a FIFO with no partner yet) and is interrupted by a signal, such as a stop
// and continue, is simply made again.
inline int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do fd = open(name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace seqfile
