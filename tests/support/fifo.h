// FIFOs and the processes that wait on them, for the tests that open one while the program
// waits at the other end.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// Opens a FIFO's other end without waiting for ever: a writer may open only once a reader has.
inline int OpenWhenPartnerIs(const std::filesystem::path& fifo, int flags) {
  for (int i = 0; i < 1000; ++i) {
    const int fd = open(fifo.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// The state letter of a process (R, S, T, ...), '?' when it cannot be read.
inline char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Whether the process sleeps in the kernel's wait of a FIFO open for its other end. A kernel that
// hides where a process waits ("0") leaves only its sleeping to go by.
inline bool WaitsInFifoOpen(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  wchan >> where;
  return ProcessState(pid) == 'S' && (where == "wait_for_partner" || where == "0");
}
