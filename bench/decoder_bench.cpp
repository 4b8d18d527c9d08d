// Keys piped into qorscreen started without names, which reads them as the image prompt's keys
// (from a pipe: as typed lines). Whole-process times of paired runs of a copy of the program, the
// order alternating from pair to pair; each figure the median of the per-pair ratios with their
// interquartile range.
//  1. Key decoding stays linear in its input: `ESC [` followed by 4 MiB and by 16 MiB of digits,
//     a line that never ends, until the program ends with an error when the pipe runs dry or the
//     line is refused (target: 16 MiB / 4 MiB at most 4.2, the ratio of the sizes with room for the
//     start-up that both pay), and the time per byte at each size.
//  2. 16 MiB of letters without a line end, one name longer than any the system takes, against
//     drain_pipe, a C program linked as qorscreen is that reads its standard input to the end
//     (target: at most 3); the peak memory of qorscreen (target: under 8 MiB: the field's, not the
//     input's).
// Usage: decoder_bench [PAIRS] (default 40, at least 30).
#include <fcntl.h>
#include <sys/resource.h>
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
#include "paired_runs.h"
#include "process_time.h"
#include "start_program.h"

namespace {

// What is piped in: head, then `count` copies of one byte. Made as it is written, so that the
// bench holds no copy of it: a child forked from a bench that held 16 MiB would count them in its
// peak memory before it starts the program.
struct PipedInput {
  std::string head;
  char byte;
  std::size_t count;
};

// Runs program in cwd with input on its standard input through a pipe and its standard output
// to /dev/null; the time from start to end, the peak memory and the exit status.
ProcessRun PipeInto(const std::string& program, const PipedInput& input, const std::string& cwd) {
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
  const std::string block(std::size_t{1} << 16, input.byte);
  const std::size_t total = input.head.size() + input.count;
  for (std::size_t done = 0; done < total;) {
    const bool inHead = done < input.head.size();
    const char* from = inHead ? input.head.data() + done : block.data();
    const std::size_t size =
        inHead ? input.head.size() - done : std::min(block.size(), total - done);
    const ssize_t n = write(fds[1], from, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the program ended before reading it all
    done += static_cast<std::size_t>(n);
  }
  close(fds[1]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss, ExitStatus(status)};
}

// Whether a run of qorscreen refused what it was given as it should: ended by itself with an
// error's status, and made no file of the name.
bool Refused(const ProcessRun& run, const std::string& dir) {
  return run.status > 0 && run.status < 128 && std::filesystem::is_empty(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = std::max(30, argc > 1 ? std::stoi(argv[1]) : 40);
  std::signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string programs = dir + "-programs";
  const std::string qorscreen = Copied(QORSCREEN_BIN, programs);
  int status = 0;

  constexpr std::size_t kSmall = 4u << 20, kLarge = 16u << 20;
  const PipedInput small{"\x1b[", '1', kSmall}, large{"\x1b[", '1', kLarge};
  std::vector<double> smallTimes, largeTimes, ratios;
  int endedWith = 0;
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
    if (!Refused(s, dir) || !Refused(l, dir)) {
      std::fprintf(stderr, "qorscreen ended with %d and %d, not with an error\n", s.status,
                   l.status);
      std::filesystem::remove_all(dir);
      std::filesystem::remove_all(programs);
      return 1;
    }
    endedWith = l.status;
    if (i < 0) continue;
    smallTimes.push_back(s.seconds);
    largeTimes.push_back(l.seconds);
    ratios.push_back(l.seconds / s.seconds);
  }
  const Quartiles q = QuartilesOf(ratios);
  const double smallMedian = Median(smallTimes), largeMedian = Median(largeTimes);
  std::printf(
      "ESC [ and 16 MiB / 4 MiB of digits from a pipe: median ratio %.3f (interquartile %.3f to "
      "%.3f) over %d pairs (target <= 4.2), with status %d\n",
      q.median, q.q1, q.q3, pairs, endedWith);
  std::printf("  4 MiB %.1f ms (%.2f ns a byte), 16 MiB %.1f ms (%.2f ns a byte) (medians)\n",
              smallMedian * 1e3, smallMedian * 1e9 / static_cast<double>(kSmall), largeMedian * 1e3,
              largeMedian * 1e9 / static_cast<double>(kLarge));
  // Times as a start-up cost plus a cost per byte, from the two medians.
  const double perByte = (largeMedian - smallMedian) / static_cast<double>(kLarge - kSmall);
  std::printf("  the 12 MiB between them %.2f ns a byte; what is left for start and end %.2f ms\n",
              perByte * 1e9, (smallMedian - perByte * static_cast<double>(kSmall)) * 1e3);

  // 2. One endless name against the floor that drains the pipe.
  const char* const figure = "16 MiB of letters piped as one name / drain_pipe";
#ifdef DRAIN_BIN
  const std::string drain = Copied(DRAIN_BIN, programs);
  const PipedInput letters{"", 'a', kLarge};
  std::vector<double> ours, floors;
  long peakKiB = 0;
  int refusedWith = 0;
  for (int i = -1; i < pairs; ++i) {
    ProcessRun q, d;
    if (i % 2) {
      q = PipeInto(qorscreen, letters, dir);
      d = PipeInto(drain, letters, dir);
    } else {
      d = PipeInto(drain, letters, dir);
      q = PipeInto(qorscreen, letters, dir);
    }
    if (!Refused(q, dir) || d.status != 0) {
      std::fprintf(stderr, "qorscreen ended with %d, not with an error; drain_pipe with %d\n",
                   q.status, d.status);
      status = 1;
      break;
    }
    if (i < 0) continue;
    refusedWith = q.status;
    ours.push_back(q.seconds);
    floors.push_back(d.seconds);
    peakKiB = std::max(peakKiB, q.maxRssKiB);
  }
  if (status == 0) {
    PrintFigure(figure, ours, floors, "qorscreen", "drain_pipe", "<= 3");
    std::printf(
        "peak memory of qorscreen taking 16 MiB as one name: %ld KiB (target < 8192), "
        "status %d\n",
        peakKiB, refusedWith);
  } else {
    PrintNoFigure(figure);
  }
#else
  std::printf("%s: no floor in a sanitizer build\n", figure);
#endif
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(programs);
  return status;
}
