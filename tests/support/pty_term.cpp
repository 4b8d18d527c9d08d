#include "pty_term.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "cp437.h"
#include "start_program.h"

namespace testing_pty {

using console::Utf8;

namespace {

// In the child that holds the terminal: forks the program's process, puts it in a group of its
// own in the terminal's foreground and returns in it, so it goes on to execute the program. The
// child itself stays behind as the program's parent and never returns: it writes the program's
// process id to pidFd, waits for the program to end (a stop is left for the test to continue)
// and then ends in the same way, by the same exit status or signal.
void RunAsJob(int pidFd) {
  const pid_t job = fork();
  if (job < 0) _exit(125);
  if (job == 0) {
    close(pidFd);
    setpgid(0, 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &previous);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigaction(SIGTTOU, &previous, nullptr);
    return;
  }
  setpgid(job, job);
  if (write(pidFd, &job, sizeof job) != sizeof job) _exit(125);
  close(pidFd);
  int status = 0;
  while (waitpid(job, &status, 0) < 0)
    if (errno != EINTR) _exit(125);
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  const int sig = WTERMSIG(status);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  kill(getpid(), sig);
  _exit(128 + sig);
}

}  // namespace

PtyTerm::PtyTerm(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = OnProp;
  callbacks_.bell = OnBell;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_output_set_callback(vt_, OnOutput, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerm::~PtyTerm() {
  if (pid_ > 0 && status_ < 0) {
    if (jobPid_ > 0) kill(-jobPid_, SIGKILL);  // the program and what it started
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

void PtyTerm::Paint(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerm::OnOutput(const char* s, size_t len, void* user) {
  // The terminal's answers, such as the reply to a cursor-position query, go to the program.
  auto* self = static_cast<PtyTerm*>(user);
  if (!self->answers_) return;
  if (self->master_ >= 0 && write(self->master_, s, len) < 0) self->output_ += "[reply lost]";
}

int PtyTerm::OnProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyTerm*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->visible_ = val->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = val->number;
  return 1;
}

int PtyTerm::OnBell(void* user) {
  ++static_cast<PtyTerm*>(user)->bells_;
  return 1;
}

void PtyTerm::Start(const std::vector<std::string>& argv, const std::string& cwd,
                    const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  tcgetattr(slave_, &before_);
  std::map<std::string, std::string> environment{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  for (const auto& [k, v] : env) environment[k] = v;
  // The program runs as a job of the terminal, as a shell starts it: in a process group of its
  // own in the foreground, whose parent stays in the session. Only then can Ctrl-Z and SIGTSTP
  // really stop it (the kernel discards stops in a group with no such parent). That parent waits
  // for the program and ends as it ended; the program's process id comes back through a pipe.
  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = StartProgram({.argv = argv, .cwd = cwd, .env = environment, .inChild = [&] {
                         close(master_);
                         close(pidPipe[0]);
                         login_tty(slave_);
                         // LANG alone decides the locale, whatever the test's own environment.
                         unsetenv("LC_ALL");
                         unsetenv("LC_CTYPE");
                         RunAsJob(pidPipe[1]);
                       }});
  close(pidPipe[1]);
  pid_t job = -1;
  if (read(pidPipe[0], &job, sizeof job) != sizeof job) job = -1;
  close(pidPipe[0]);
  jobPid_ = job;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void PtyTerm::Send(std::string_view keys) {
  if (write(master_, keys.data(), keys.size()) < 0) throw std::runtime_error("write to pty");
}

bool PtyTerm::Pump(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buf[8192];
  bool any = false;
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    any = true;
  }
  vterm_screen_flush_damage(screen_);
  return any;
}

bool PtyTerm::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(10ms);
  }
  return true;
}

void PtyTerm::Settle(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  for (auto now = std::chrono::steady_clock::now(); now < deadline;
       now = std::chrono::steady_clock::now())
    Pump(std::min<std::chrono::milliseconds>(
        10ms, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
}

int PtyTerm::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (status_ < 0) {
    Pump(10ms);
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = ExitStatus(st);
      while (Pump(20ms)) {
      }
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
  }
  return status_;
}

void PtyTerm::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("TIOCSWINSZ");
}

void PtyTerm::Kill(int sig) {
  kill(jobPid_, sig);
}

char32_t PtyTerm::Char(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell.chars[0] ? cell.chars[0] : U' ';
}

Colors PtyTerm::ColorsAt(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  auto index = [](const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -2;
    // The terminal's palette orders red and blue the other way round from the PC's.
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsiToPc[c.indexed.idx & 7] + (c.indexed.idx & 8);
  };
  return Colors{index(cell.fg, true), index(cell.bg, false), cell.attrs.blink != 0};
}

std::string PtyTerm::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= cols_; ++c) text += Utf8(Char(row, c));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Cursor PtyTerm::CursorNow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Cursor{pos.row + 1, pos.col + 1, visible_};
}

termios PtyTerm::ModesNow() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace testing_pty
