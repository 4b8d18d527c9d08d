#include "terminal_modes.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace console::modes {

namespace {

// The terminal in raw mode and its modes as found; rawModes are the ones this program sets.
int takenFd = -1;
termios foundModes;
termios rawModes;
std::atomic<bool> terminalTaken{false};
// Set once the program gives the terminal back at its end: nothing takes it again after that.
std::atomic<bool> givenBackForGood{false};

// Two copies of the hand-back bytes, so a handler never reads the copy being rewritten.
struct HandBackBytes {
  char bytes[512];
  std::size_t size;
};
HandBackBytes handBackCopies[2];
std::atomic<int> handBackCurrent{0};
std::atomic<int> handBackFd{-1};

std::atomic<void (*)()> cleanupOnSignal{nullptr};
std::atomic<bool> repaintRequested{false};
// Set by a continue: whoever held the terminal while the program was stopped may have changed its
// modes, and the next Take puts raw mode back. The handlers only set flags; the program itself
// touches the modes, so a flood of continues cannot race with the hand-back at the end.
std::atomic<bool> continuedSinceTaken{false};

// Every catchable signal whose default action ends the program. The last ones only come from a
// fault, where giving the terminal back is a last resort before the program ends.
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGPOLL, SIGPWR,  SIGSTKFLT,
                                  SIGTRAP,   SIGSYS,  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr int kScreenSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// What each ending signal did before the program caught it; it does that again in the end.
struct sigaction previousAction[NSIG];

bool signalsInstalled = false;
bool screenSignalsWatched = false;

bool IgnoredAtStart(int sig) {
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void Install(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Calls that a signal merely interrupts go on as if nothing happened.
  sa.sa_flags = SA_RESTART | flags;
  sigaction(sig, &sa, nullptr);
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The screen and the modes as found, from a signal handler: only async-signal-safe calls. A
// failure cannot be reported from here; what could be restored is restored.
void HandBackFromSignal() {
  const HandBackBytes& b = handBackCopies[handBackCurrent.load()];
  if (const int fd = handBackFd.load(); fd >= 0) WriteAll(fd, b.bytes, b.size);
  if (terminalTaken.load()) tcsetattr(takenFd, TCSADRAIN, &foundModes);
}

void OnEndingSignal(int sig) {
  HandBackFromSignal();
  if (auto cleanup = cleanupOnSignal.load()) cleanup();
  // The signal does what it did before: the default action ends the program by this signal.
  sigaction(sig, &previousAction[sig], nullptr);
  raise(sig);
  Unblock(sig);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Raw mode again after a stop, when whoever held the terminal meanwhile changed its modes. Only
// the input settings differ from the modes found, so nothing waits for output to drain. A
// failure leaves the terminal in its own modes: keys then come as typed lines.
void TakeAgain() {
  termios now;
  if (tcgetattr(takenFd, &now) == 0 && SameModes(now, rawModes)) return;
  (void)tcsetattr(takenFd, TCSANOW, &rawModes);
}

void OnStop(int) {
  const int savedErrno = errno;
  HandBackFromSignal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Unblock(SIGTSTP);  // the program stops here until it is continued
  Install(SIGTSTP, OnStop);
  // Continued, or never stopped (a stop is discarded where no shell could continue it).
  continuedSinceTaken = true;
  repaintRequested = true;
  errno = savedErrno;
}

// The continue handler runs once and is then set up again by the program (ArmContinue), so a
// flood of continues costs one call of it per turn of the program's loop and cannot keep the
// program from going on. A continue while it is not set up finds the flags below already set.
std::atomic<bool> continueArmed{false};

void OnContinue(int) {
  continueArmed = false;
  continuedSinceTaken = true;
  repaintRequested = true;
}

void ArmContinue() {
  if (!screenSignalsWatched || givenBackForGood || continueArmed.exchange(true)) return;
  Install(SIGCONT, OnContinue, SA_RESETHAND);
}

void OnResize(int) {
  repaintRequested = true;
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
      poll(&p, 1, -1);  // then the write is tried again, whatever poll found
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

void Take(int fd) {
  if (givenBackForGood) return;
  if (terminalTaken) {
    ArmContinue();
    if (continuedSinceTaken.exchange(false)) TakeAgain();
    return;
  }
  termios found;
  if (!isatty(fd) || tcgetattr(fd, &found) != 0) return;
  termios raw = found;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  foundModes = found;
  rawModes = raw;
  takenFd = fd;
  terminalTaken = true;
  // Refused: the terminal stays as it was, and nothing needs giving back.
  if (tcsetattr(fd, TCSADRAIN, &raw) != 0) terminalTaken = false;
}

void GiveBack() {
  // From here on a continue must not take the terminal again, and a stop has nothing to undo.
  sigset_t screenSignals;
  sigemptyset(&screenSignals);
  for (int sig : kScreenSignals) sigaddset(&screenSignals, sig);
  sigprocmask(SIG_BLOCK, &screenSignals, nullptr);
  givenBackForGood = true;
  handBackFd = -1;
  if (!terminalTaken.exchange(false)) return;
  // The program is ending: a terminal that refuses its modes back cannot be helped from here.
  tcsetattr(takenFd, TCSADRAIN, &foundModes);
}

void SetHandBack(int outFd, std::string_view bytes) {
  const int next = 1 - handBackCurrent.load();
  HandBackBytes& b = handBackCopies[next];
  b.size = std::min(bytes.size(), sizeof b.bytes);
  std::memcpy(b.bytes, bytes.data(), b.size);
  handBackCurrent = next;
  if (!givenBackForGood) handBackFd = outFd;
}

void InstallSignals() {
  if (signalsInstalled) return;
  signalsInstalled = true;
  for (int sig : kEndingSignals) {
    if (sigaction(sig, nullptr, &previousAction[sig]) != 0 ||
        previousAction[sig].sa_handler == SIG_IGN)
      continue;
    Install(sig, OnEndingSignal);
  }
  // A reader that went away makes the write fail, and the program ends by its own error.
  if (!IgnoredAtStart(SIGPIPE)) signal(SIGPIPE, SIG_IGN);
}

void WatchScreenSignals() {
  InstallSignals();
  if (screenSignalsWatched) return;
  screenSignalsWatched = true;
  if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, OnStop);
  ArmContinue();
  Install(SIGWINCH, OnResize);
}

void SetSignalCleanup(void (*cleanup)()) {
  cleanupOnSignal = cleanup;
  InstallSignals();
}

bool TakeRepaintRequest() {
  ArmContinue();
  return repaintRequested.exchange(false);
}

}  // namespace console::modes
