// The terminal side of the programs, measured in a pseudo-terminal:
//  1. CPU used by a prompt that waits 3 s for a key (target: under 0.5% of a core);
//  2. bytes written to the terminal for one overtyped character (target: at most 4);
//  3. bytes written to paint the demo form against the minimum: its texts, its blanks and one
//     cursor move per entry (target: at most 1.15 times that).
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pty_term.h"

using namespace testing_pty;
using namespace std::chrono_literals;

namespace {

// Processor time the process has used so far, in nanoseconds, from its CPU-time clock.
long long CpuNanoseconds(int pid) {
  clockid_t clock;
  timespec ts{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1;
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int main() {
  const std::string qorscreen = QORSCREEN_BIN;
  const std::string demo = DEMO_BIN;
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);

  PtyTerm t;
  t.Start({qorscreen}, dir);
  if (!t.WaitFor([&] { return t.CursorNow() == Cursor{3, 20, true}; })) {
    std::fprintf(stderr, "no prompt\n");
    return 1;
  }
  t.WaitFor([] { return false; }, 200ms);  // let all output arrive
  const long long before = CpuNanoseconds(t.Pid());
  std::this_thread::sleep_for(3s);
  const long long used = CpuNanoseconds(t.Pid()) - before;
  std::printf("prompt waiting 3 s: %.3f ms of processor time, %.4f%% of a core (target < 0.5%%)\n",
              static_cast<double>(used) / 1e6, static_cast<double>(used) / 3e9 * 100);

  const std::size_t sent = t.Output().size();
  t.Send("x");
  t.WaitFor([&] { return t.Char(3, 20) == U'x'; });
  t.WaitFor([] { return false; }, 100ms);
  std::printf("one overtyped character: %zu bytes to the terminal (target <= 4)\n",
              t.Output().size() - sent);
  t.Send("\x1b");
  t.Wait();

  PtyTerm d;
  d.Start({demo}, dir);
  d.Wait();
  // The form's screen image gives each entry's row, its blanks and its text.
  std::ifstream image(std::string(SOURCE_DIR) + "/demo/customer.txt", std::ios::binary);
  std::size_t minimum = 0;
  int row = 0;
  for (std::string line; std::getline(image, line) && row < 25;) {
    ++row;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    minimum += ("\x1b[" + std::to_string(row) + ";1H").size() + line.size();
  }
  const std::size_t written = d.Output().size();
  std::printf("demo form: %zu bytes written, minimum %zu, ratio %.3f (target <= 1.15)\n", written,
              minimum, static_cast<double>(written) / static_cast<double>(minimum));
  std::filesystem::remove_all(dir);
  return 0;
}
