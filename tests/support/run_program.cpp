/*
 * Starts a program with pipes in place of its three standard streams, hands it the input in one
 * write, then gathers both outputs in a single poll loop, so neither pipe fills up while the other
 * is being read, and collects the exit status last.
 */
#include "run_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "start_program.h"

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                     const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  const pid_t pid = StartProgram({.argv = argv, .cwd = cwd, .inChild = [&] {
                                    dup2(in[0], 0);
                                    dup2(out[1], 1);
                                    dup2(err[1], 2);
                                    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                                      close(fd);
                                  }});
  // The parent's copies of the write ends must go, or the reads below would never see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // With this, a program that ends without reading its input makes the write fail instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  RunResult r{-1, "", ""};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 10000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll passes over a negative descriptor, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = ExitStatus(st);
  return r;
}
