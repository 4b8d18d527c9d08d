/*
 * Times a child process from just before its start until it has been reaped, so the cost of
 * starting it counts. Both timing functions give StartProgram a callback that connects the
 * standard files, and both end in Finish, which collects the status and peak memory. The
 * pseudo-terminal variant must also drain the terminal before it waits. Median and QuartilesOf
 * then summarise such figures.
 */
#include "process_time.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "start_program.h"

namespace {

using Clock = std::chrono::steady_clock;

// wait4 reaps this one child and returns its own resource usage, so a pid can be finished only
// once. A signal that interrupts the wait just restarts it. Linux gives ru_maxrss in KiB.
ProcessRun Finish(pid_t pid, Clock::time_point start) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = Clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss, ExitStatus(status)};
}

}  // namespace

ProcessRun TimeProcess(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& outPath, const std::map<std::string, std::string>& env,
                       const std::string& errPath) {
  const auto start = Clock::now();
  const pid_t pid = StartProgram({.argv = argv, .cwd = cwd, .env = env, .inChild = [&] {
                                    // Each opened on its own and moved in place, so the program
                                    // gets no descriptors beyond its three standard files.
                                    const auto connect = [](int fd, const char* path, int flags) {
                                      const int opened = open(path, flags, 0644);
                                      // When fd was closed beforehand, open may return fd itself;
                                      // closing it then would undo the connection.
                                      if (opened >= 0 && opened != fd) {
                                        dup2(opened, fd);
                                        close(opened);
                                      }
                                    };
                                    const int created = O_WRONLY | O_CREAT | O_TRUNC;
                                    connect(STDIN_FILENO, "/dev/null", O_RDONLY);
                                    connect(STDOUT_FILENO, outPath.c_str(), created);
                                    if (!errPath.empty()) {
                                      connect(STDERR_FILENO, errPath.c_str(), created);
                                    }
                                  }});
  return Finish(pid, start);
}

ProcessRun TimeProcessInPty(const std::vector<std::string>& argv, const std::string& cwd,
                            PtySession session, const std::map<std::string, std::string>& env,
                            std::string* output, const std::string& errPath) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
  // Taken after openpty, so creating the terminal is not timed.
  const auto start = Clock::now();
  const pid_t pid = StartProgram({.argv = argv, .cwd = cwd, .env = env, .inChild = [&] {
                                    close(master);
                                    if (session == PtySession::kOwn) {
                                      // login_tty starts a new session, makes slave its
                                      // controlling terminal and standard files, and closes the
                                      // original descriptor.
                                      login_tty(slave);
                                      return;
                                    }
                                    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
                                    close(slave);
                                    if (errPath.empty()) return;
                                    const int err =
                                        open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                                    if (err >= 0 && err != STDERR_FILENO) {
                                      dup2(err, STDERR_FILENO);
                                      close(err);
                                    }
                                  }});
  // The parent's copy must go: while any slave descriptor is open, the read below would block
  // instead of failing at the end.
  close(slave);
  // Until the program and its terminal are gone: then reading the master side fails (EIO).
  char buf[4096];
  // Reading has to go on while the program runs, since a full terminal buffer would block its
  // writes. Output is drained even when the caller does not want it.
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      if (output) output->append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  const ProcessRun run = Finish(pid, start);
  // Closed only after the wait, because closing the master hangs up the terminal and could signal
  // a program that is still exiting.
  close(master);
  return run;
}

// Sorts its own copy and needs at least one value. An even count averages the middle two: 4, 1, 3,
// 2 gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Quartiles QuartilesOf(std::vector<double> values) {
  if (values.empty()) return {0, 0, 0};
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    // For 1, 2, 3, 4 and q = 0.25, pos is 0.75, so the result lies three quarters of the way from
    // 1 to 2: 1.75.
    const double pos = q * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(pos);
    // Held to the last index, so a single value serves as all three quartiles.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (pos - static_cast<double>(below)) * (values[above] - values[below]);
  };
  return {at(0.25), at(0.5), at(0.75)};
}
