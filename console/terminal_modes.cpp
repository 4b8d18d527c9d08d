#include "terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "held_signals.h"
#include "write_all.h"

namespace console::modes {

namespace {

// Every catchable signal whose default action ends the program. The last ones only come from a
// fault, where giving the terminal back is a last resort before the program ends.
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGPOLL, SIGPWR,  SIGSTKFLT,
                                  SIGTRAP,   SIGSYS,  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr int kScreenSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Two copies of the bytes that reset the screen, so a handler never reads the copy being rewritten.
struct ScreenResetBytes {
  char bytes[512];
  std::size_t size;
};

// What the program and its signal handlers share: the terminal's modes as found and as set, the
// bytes that reset the screen, and the signals' flags. It lives as long as the process, since a
// signal may come at any moment; the handlers only read it and set flags, and the program itself
// changes the modes, so a flood of continues cannot race with the restore at the end.
struct SignalPath {
  // The terminal in raw mode and its modes as found; rawModes are the ones this program sets.
  int takenFd = -1;
  termios foundModes{};
  termios rawModes{};
  std::atomic<bool> terminalTaken{false};
  // Raw mode has been tried: taken, refused, or the keys' descriptor found no terminal.
  bool rawModeTried = false;
  // Set once the program restores the modes at its end: nothing takes the terminal after that.
  std::atomic<bool> restoredForGood{false};

  ScreenResetBytes screenResetCopies[2]{};
  std::atomic<int> screenResetCurrent{0};
  std::atomic<int> screenResetFd{-1};

  std::atomic<void (*)()> cleanupOnSignal{nullptr};
  std::atomic<bool> repaintRequested{false};
  // Set by a continue: whoever held the terminal while the program was stopped may have changed
  // its modes, and the next EnterRawMode asks for them and puts raw mode back.
  std::atomic<bool> continued{false};
  // The continue handler runs once and is then set up again by the program (ArmContinue), so a
  // flood of continues costs one call of it per turn of the program's loop and cannot keep the
  // program from going on. A continue while it is not set up finds the flags already set.
  std::atomic<bool> continueArmed{false};

  // What each ending signal did before the program caught it, in the order of kEndingSignals; it
  // does that again in the end. The kernel writes it while it installs the handler, so a signal
  // that comes at once finds it there.
  struct sigaction previousAction[std::size(kEndingSignals)]{};
  std::atomic<bool> signalsInstalled{false};
  bool screenSignalsWatched = false;
};

// The one value of it: the signal path's storage, the only state not passed along.
constinit SignalPath signalPath;

// Where previousAction keeps what sig did; safe in a signal handler.
struct sigaction& PreviousAction(int sig) {
  std::size_t i = 0;
  while (kEndingSignals[i] != sig && i + 1 < std::size(kEndingSignals)) ++i;
  return signalPath.previousAction[i];
}

// What the keys need of a set of modes.
InputModes InputModesFrom(const termios& t) {
  return {.typedAsLines = (t.c_lflag & ICANON) != 0,
          .erase = t.c_cc[VERASE] != _POSIX_VDISABLE ? t.c_cc[VERASE] : InputModes{}.erase};
}

bool IgnoredAtStart(int sig) {
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// The signal calls below are given fixed, valid signals and sets, for which they cannot fail
// (their one error is an invalid signal number); their results are therefore not looked at.

// Sets the handler; previous, when given, gets the action it replaces in the same call.
void Install(int sig, void (*handler)(int), int flags = 0, struct sigaction* previous = nullptr) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Calls that a signal merely interrupts go on as if nothing happened.
  sa.sa_flags = SA_RESTART | flags;
  (void)sigaction(sig, &sa, previous);
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Held off while the program gives the terminal back: from the background (a prompt sent there
// with Ctrl-Z and bg) the terminal would answer its writes and modes with SIGTTOU, which stops
// the program instead of letting it end.
HeldSignals TerminalStopsHeld() {
  return HeldSignals(HeldSignals::Only(SIGTTOU));
}

// The modes as found, again when a signal interrupts; 0, or the error that refused them.
int RestoreFoundModes() {
  while (tcsetattr(signalPath.takenFd, TCSADRAIN, &signalPath.foundModes) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// The screen and the modes as found, from a signal handler: only async-signal-safe calls. A
// failure cannot be reported from here; what could be restored is restored.
void ResetScreenFromSignal() {
  const HeldSignals held = TerminalStopsHeld();
  const ScreenResetBytes& b = signalPath.screenResetCopies[signalPath.screenResetCurrent.load()];
  if (const int fd = signalPath.screenResetFd.load(); fd >= 0) (void)WriteAll(fd, b.bytes, b.size);
  if (signalPath.terminalTaken.load()) (void)RestoreFoundModes();
}

void OnEndingSignal(int sig) {
  // Ignored when the program started, and come in the moment before that was put back.
  struct sigaction& previous = PreviousAction(sig);
  if (previous.sa_handler == SIG_IGN) return;
  ResetScreenFromSignal();
  if (auto cleanup = signalPath.cleanupOnSignal.load()) cleanup();
  // The signal does what it did before: the default action ends the program by this signal.
  (void)sigaction(sig, &previous, nullptr);
  (void)raise(sig);
  Unblock(sig);
}

// Raw mode again after a stop, when whoever held the terminal meanwhile changed its modes. Only
// the input settings differ from the modes found, so nothing waits for output to drain. A
// failure leaves the terminal in its own modes: keys then come as typed lines. The input modes in
// force; nothing when the terminal cannot say (it has gone away, which the keyboard then finds).
std::optional<InputModes> TakeAgain() {
  termios now;
  const bool known = tcgetattr(signalPath.takenFd, &now) == 0;
  if (known && SameModes(now, signalPath.rawModes)) return InputModesFrom(signalPath.rawModes);
  if (tcsetattr(signalPath.takenFd, TCSANOW, &signalPath.rawModes) == 0)
    return InputModesFrom(signalPath.rawModes);
  if (known) return InputModesFrom(now);
  return std::nullopt;
}

void OnStop(int) {
  const int savedErrno = errno;
  ResetScreenFromSignal();
  (void)signal(SIGTSTP, SIG_DFL);
  (void)raise(SIGTSTP);
  Unblock(SIGTSTP);  // the program stops here until it is continued
  Install(SIGTSTP, OnStop);
  // Continued, or never stopped (a stop is discarded where no shell could continue it).
  signalPath.continued = true;
  signalPath.repaintRequested = true;
  errno = savedErrno;
}

void OnContinue(int) {
  signalPath.continueArmed = false;
  signalPath.continued = true;
  signalPath.repaintRequested = true;
}

void ArmContinue() {
  if (!signalPath.screenSignalsWatched || signalPath.restoredForGood ||
      signalPath.continueArmed.exchange(true))
    return;
  Install(SIGCONT, OnContinue, SA_RESETHAND);
}

void OnResize(int) {
  signalPath.repaintRequested = true;
}

}  // namespace

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

InputModes InputModesOf(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return {};  // no terminal: the keys come as lines
  return InputModesFrom(t);
}

std::optional<InputModes> EnterRawMode(int fd) {
  if (signalPath.restoredForGood) return std::nullopt;
  if (signalPath.terminalTaken) {
    ArmContinue();
    if (!signalPath.continued.exchange(false)) return std::nullopt;
    return TakeAgain();
  }
  // Tried before and not taken: again only after a continue, as the modes may differ then.
  if (signalPath.rawModeTried && !signalPath.continued.exchange(false)) return std::nullopt;
  signalPath.rawModeTried = true;
  signalPath.continued = false;  // the modes are asked for now
  termios found;
  if (tcgetattr(fd, &found) != 0) return InputModes{};  // no terminal: the keys come as lines
  termios raw = found;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  signalPath.foundModes = found;
  signalPath.rawModes = raw;
  signalPath.takenFd = fd;
  signalPath.terminalTaken = true;
  // Refused: the terminal stays as it was, and nothing needs giving back.
  if (tcsetattr(fd, TCSADRAIN, &raw) != 0) {
    signalPath.terminalTaken = false;
    return InputModesFrom(found);
  }
  return InputModesFrom(raw);
}

int RestoreModes() {
  // From here on a continue must not take the terminal again, and a stop has nothing to undo.
  sigset_t screenSignals;
  sigemptyset(&screenSignals);
  for (int sig : kScreenSignals) sigaddset(&screenSignals, sig);
  (void)sigprocmask(SIG_BLOCK, &screenSignals, nullptr);
  signalPath.restoredForGood = true;
  signalPath.screenResetFd = -1;
  if (!signalPath.terminalTaken) return 0;
  // The modes are given back before the program stops owning them: a signal at any moment of
  // this still finds the terminal taken and gives them back itself (doing it twice does no harm),
  // and once it is given back, nothing is left to undo.
  int err = 0;
  {
    const HeldSignals held = TerminalStopsHeld();
    err = RestoreFoundModes();
  }
  signalPath.terminalTaken = false;
  return err;
}

void SetScreenReset(int outFd, std::string_view bytes) {
  const int next = 1 - signalPath.screenResetCurrent.load();
  ScreenResetBytes& b = signalPath.screenResetCopies[next];
  b.size = std::min(bytes.size(), sizeof b.bytes);
  std::memcpy(b.bytes, bytes.data(), b.size);
  signalPath.screenResetCurrent = next;
  if (!signalPath.restoredForGood) signalPath.screenResetFd = outFd;
}

void InstallSignals() {
  // An exchange: the flag's page is first written, not read and then written.
  if (signalPath.signalsInstalled.exchange(true)) return;
  for (int sig : kEndingSignals) {
    struct sigaction& previous = PreviousAction(sig);
    Install(sig, OnEndingSignal, 0, &previous);
    // A signal ignored when the program started stays ignored.
    if (previous.sa_handler == SIG_IGN) (void)sigaction(sig, &previous, nullptr);
  }
  // A reader that went away makes the write fail, and the program ends by its own error. Ignored
  // already, it stays so.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  (void)sigaction(SIGPIPE, &ignore, nullptr);
}

void WatchScreenSignals() {
  InstallSignals();
  if (signalPath.screenSignalsWatched) return;
  signalPath.screenSignalsWatched = true;
  if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, OnStop);
  ArmContinue();
  Install(SIGWINCH, OnResize);
}

void SetSignalCleanup(void (*cleanup)()) {
  signalPath.cleanupOnSignal = cleanup;
  InstallSignals();
}

bool ContinuePending() {
  return signalPath.continued && signalPath.terminalTaken && !signalPath.restoredForGood;
}

sigset_t StopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigaddset(&stop, SIGCONT);
  return stop;
}

bool TakeRepaintRequest() {
  ArmContinue();
  return signalPath.repaintRequested.exchange(false);
}

}  // namespace console::modes
