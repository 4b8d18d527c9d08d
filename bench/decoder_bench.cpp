// Key decoding stays linear in its input: `ESC [` followed by 4 MiB and by 16 MiB of digits,
// piped into qorscreen started without names. It reads them as keys for the image prompt, never
// sees the sequence end, and stops with error 62 when the pipe runs dry. Whole-process times of
// paired runs, the order alternating from pair to pair; the figure is the median of the per-pair
// ratios 16 MiB / 4 MiB with their interquartile range (target: at most 4.2, the ratio of the
// sizes with room for the start-up that both pay), and the time per byte at each size.
// Usage: decoder_bench [PAIRS] (default 40, at least 30).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codes.h"
#include "errors.h"
#include "process_time.h"
#include "start_program.h"

namespace {

// Runs qorscreen in cwd with input on its standard input through a pipe and its standard output
// to /dev/null; the time from start to end and the exit status.
ProcessRun PipeInto(const std::string& program, const std::string& input, const std::string& cwd) {
  int fds[2];
  if (pipe(fds) != 0) return {0, 0, -1};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartProgram({.argv = {program}, .cwd = cwd, .inChild = [&] {
                                    close(fds[1]);
                                    dup2(fds[0], STDIN_FILENO);
                                    close(fds[0]);
                                    const int null = open("/dev/null", O_WRONLY);
                                    dup2(null, STDOUT_FILENO);
                                    dup2(null, STDERR_FILENO);  // its diagnostic line
                                  }});
  close(fds[0]);
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program ended before reading it all
    done += static_cast<std::size_t>(n);
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), 0, ExitStatus(status)};
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = std::max(30, argc > 1 ? std::stoi(argv[1]) : 40);
  const std::string qorscreen = QORSCREEN_BIN;
  std::signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);

  constexpr std::size_t kSmall = 4u << 20, kLarge = 16u << 20;
  const std::string small = "\x1b[" + std::string(kSmall, '1');
  const std::string large = "\x1b[" + std::string(kLarge, '1');
  std::vector<double> smallTimes, largeTimes, ratios;
  // One pair to warm the caches, not counted.
  for (int i = -1; i < pairs; ++i) {
    ProcessRun s, l;
    if (i % 2) {
      s = PipeInto(qorscreen, small, dir);
      l = PipeInto(qorscreen, large, dir);
    } else {
      l = PipeInto(qorscreen, large, dir);
      s = PipeInto(qorscreen, small, dir);
    }
    if (s.status != kInputPastEnd || l.status != kInputPastEnd) {
      std::fprintf(stderr, "qorscreen ended with %d and %d, not %d\n", s.status, l.status,
                   kInputPastEnd);
      std::filesystem::remove_all(dir);
      return 1;
    }
    if (i < 0) continue;
    smallTimes.push_back(s.seconds);
    largeTimes.push_back(l.seconds);
    ratios.push_back(l.seconds / s.seconds);
  }
  const Quartiles q = QuartilesOf(ratios);
  const double smallMedian = Median(smallTimes), largeMedian = Median(largeTimes);
  std::printf(
      "ESC [ and 16 MiB / 4 MiB of digits from a pipe: median ratio %.3f (interquartile %.3f to "
      "%.3f) over %d pairs (target <= 4.2)\n",
      q.median, q.q1, q.q3, pairs);
  std::printf("  4 MiB %.1f ms (%.2f ns a byte), 16 MiB %.1f ms (%.2f ns a byte) (medians)\n",
              smallMedian * 1e3, smallMedian * 1e9 / static_cast<double>(kSmall), largeMedian * 1e3,
              largeMedian * 1e9 / static_cast<double>(kLarge));
  // Times as a start-up cost plus a cost per byte, from the two medians.
  const double perByte = (largeMedian - smallMedian) / static_cast<double>(kLarge - kSmall);
  std::printf("  the 12 MiB between them %.2f ns a byte; what is left for start and end %.2f ms\n",
              perByte * 1e9, (smallMedian - perByte * static_cast<double>(kSmall)) * 1e3);
  std::filesystem::remove_all(dir);
  return 0;
}
