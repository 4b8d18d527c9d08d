// System calls made again when a signal interrupted them.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace seqfile {

// The call again for as long as it fails with EINTR; its last result. For calls that give -1 on
// failure: a descriptor, or 0 for success.
template <class Call>
int Retrying(Call call) {
  int result;
  do result = call();
  while (result == -1 && errno == EINTR);
  return result;
}

// An open that waits (a FIFO with no partner yet) and is interrupted by a signal, such as a stop
// and continue, is simply made again.
inline int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  return Retrying([&] { return open(name, flags, mode); });
}

}  // namespace seqfile
