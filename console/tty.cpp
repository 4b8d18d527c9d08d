/*
 * Switches one terminal into raw mode and back, and keeps that in step with signals that end, stop
 * or continue the program. Enter saves the modes, builds the raw set and installs OnSignal; Leave
 * puts the saved modes back. A handler is given little more than the signal's number, so the
 * descriptor, both sets of modes and the bytes to write live in file-level state that the handler
 * and the ordinary calls share.
 */
#include "tty.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace console::tty {

namespace {

int ttyFd = -1;
termios saved;
termios raw;
std::atomic<bool> active{false};

// Two copies of the signal bytes, so a handler never reads the copy being rewritten.
struct SignalBytes {
  char leave[256];
  std::size_t leaveSize;
  char resume[256];
  std::size_t resumeSize;
};
SignalBytes bytes[2];
std::atomic<int> current{0};
std::atomic<int> outputFd{-1};
std::atomic<void (*)()> signalCleanup{nullptr};

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// No SA_RESTART is set, so a handled signal can make a blocking write return EINTR, which WriteAll
// answers by trying again.
void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void WriteLeaveBytes() {
  const SignalBytes& b = bytes[current.load()];
  if (outputFd >= 0) WriteAll(outputFd, b.leave, b.leaveSize);
}

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGCONT) {
    tcsetattr(ttyFd, TCSADRAIN, &raw);
    const SignalBytes& b = bytes[current.load()];
    if (outputFd >= 0) WriteAll(outputFd, b.resume, b.resumeSize);
    // The stop needed SIGTSTP at its default action, so the handler is put back here for the next
    // stop.
    Install(SIGTSTP, OnSignal);
  } else {
    if (active) {
      WriteLeaveBytes();
      tcsetattr(ttyFd, TCSADRAIN, &saved);
    }
    if (auto cleanup = signalCleanup.load()) cleanup();
    // The default action now stops or ends the program, as it would have without us.
    signal(sig, SIG_DFL);
    // sig is blocked while its own handler runs: this raise stays pending, and the default action
    // happens once OnSignal has returned.
    raise(sig);
  }
  errno = savedErrno;
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool Enter(int fd) {
  if (active) return true;
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return false;
  raw = saved;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // ttyFd, saved and raw are set before the handlers go in, because the SIGCONT branch uses ttyFd
  // and raw without looking at active.
  ttyFd = fd;
  for (int sig : kEndSignals) Install(sig, OnSignal);
  Install(SIGTSTP, OnSignal);
  Install(SIGCONT, OnSignal);
  active = true;
  tcsetattr(fd, TCSADRAIN, &raw);
  return true;
}

void SetSignalCleanup(void (*cleanup)()) {
  signalCleanup = cleanup;
  if (!active)
    for (int sig : kEndSignals) Install(sig, OnSignal);
}

void Leave() {
  if (!active) return;
  active = false;
  tcsetattr(ttyFd, TCSADRAIN, &saved);
  // With a cleanup set, the ending signals keep OnSignal, which then runs the cleanup but leaves
  // the terminal alone, as active is false.
  if (!signalCleanup.load())
    for (int sig : kEndSignals) signal(sig, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
}

void SetSignalBytes(int outFd, std::string_view onLeave, std::string_view onResume) {
  // With current at 0 the new bytes go into slot 1, each string cut at 256 bytes, and the last
  // store publishes them.
  const int next = 1 - current.load();
  SignalBytes& b = bytes[next];
  b.leaveSize = std::min(onLeave.size(), sizeof b.leave);
  std::memcpy(b.leave, onLeave.data(), b.leaveSize);
  b.resumeSize = std::min(onResume.size(), sizeof b.resume);
  std::memcpy(b.resume, onResume.data(), b.resumeSize);
  outputFd = outFd;
  current = next;
}

}  // namespace console::tty
