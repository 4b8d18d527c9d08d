// The one loop that writes a buffer out: to the terminal, to standard output, to a file.
#pragma once

#include <cstddef>

namespace console {

// Writes all of data to fd, going on after an interruption and waiting while the descriptor is
// not ready; false, with errno set, on a failure (a write of nothing is one: EIO). Safe to call
// from a signal handler.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace console
