// The terminal side of the programs, measured in a pseudo-terminal:
//  1. CPU used by a prompt that waits 3 s for a key (target: under 0.5% of a core);
//  2. bytes written to the terminal for one overtyped character (target: at most 4);
//  3. bytes written to paint the demo form against the minimum: its texts, its blanks and one
//     cursor move per entry (target: at most 1.15 times that);
//  4. first paint of the image prompt in a terminal that never answers a position query: time
//     from the start until the label, the field with its default in its colours and the cursor
//     on it show (target: under 5 ms); and the position queries sent, by the prompt and by a
//     conversion with both names (target: none);
//  5. a conversion with both names in a pseudo-terminal against the same conversion with its
//     standard output to a file: whole process, paired runs in alternating order, the median of
//     the per-pair ratios (target: at most 1.1);
//  6. --preview on a terminal of 25 rows of 32767 letters and of 32767 tabs: the bytes written to
//     the terminal (target: at most what the screen's 2,000 cells and their colours need, 6,564),
//     and the tabs' time against the letters' (target: at most 3).
// Every program runs as a copy made at the start, as an install makes one.
// Usage: terminal_bench [PAIRS] (default 300 pairs for 5, a sixth of that for 4 and 6).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "codes.h"
#include "paired_runs.h"
#include "process_time.h"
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

constexpr std::string_view kPositionQuery = "\x1b[6n";

int Count(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool PromptPainted(const PtyTerm& t) {
  return t.CursorNow() == Cursor{3, 20, true} && t.RowText(3).rfind("Image file name:", 0) == 0 &&
         t.RowText(3).find("SCREEN.TXT") == 19 && t.ColorsAt(3, 20) == Colors{3, 4} &&
         t.ColorsAt(3, 64) == Colors{3, 4};
}

// Figure 4, the prompt: first-paint times in milliseconds and the queries sent; false when a run
// did not show the prompt.
bool FirstPaints(const std::string& qorscreen, const std::string& dir, int runs,
                 std::vector<double>& ms, int& queries) {
  for (int i = 0; i < runs; ++i) {
    PtyTerm t;
    t.AnswerQueries(false);
    const auto start = std::chrono::steady_clock::now();
    t.Start({qorscreen}, dir);
    if (!t.WaitFor([&] { return PromptPainted(t); })) return false;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    queries += Count(t.Output(), kPositionQuery);
    t.Send("\x1b");
    if (t.Wait() != 1) return false;  // Esc: cancelled
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 300;
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string programs = dir + "-programs";
  const std::string qorscreen = Copied(QORSCREEN_BIN, programs);
  const std::string demo = Copied(DEMO_BIN, programs);

  PtyTerm t;
  t.Start({qorscreen}, dir);
  if (!t.WaitFor([&] { return t.CursorNow() == Cursor{3, 20, true}; })) {
    std::fprintf(stderr, "no prompt\n");
    return 1;
  }
  t.Settle(200ms);  // let all output arrive
  const long long before = CpuNanoseconds(t.Pid());
  std::this_thread::sleep_for(3s);
  const long long used = CpuNanoseconds(t.Pid()) - before;
  std::printf("prompt waiting 3 s: %.3f ms of processor time, %.4f%% of a core (target < 0.5%%)\n",
              static_cast<double>(used) / 1e6, static_cast<double>(used) / 3e9 * 100);

  const std::size_t sent = t.Output().size();
  t.Send("x");
  t.WaitFor([&] { return t.Char(3, 20) == U'x'; });
  t.Settle(100ms);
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

  const int paintRuns = std::max(1, pairs / 6);
  std::vector<double> paints;
  int promptQueries = 0;
  if (!FirstPaints(qorscreen, dir, paintRuns, paints, promptQueries)) {
    std::fprintf(stderr, "the prompt did not show in a terminal that does not answer\n");
    return 1;
  }
  std::printf(
      "first paint of the image prompt, terminal not answering: median %.2f ms, slowest %.2f ms "
      "of %d (target < 5 ms); %d position queries\n",
      Median(paints), *std::max_element(paints.begin(), paints.end()), paintRuns, promptQueries);

  // The conversion with both names: in a pseudo-terminal, and with standard output to a file.
  const std::string sample = std::string(SOURCE_DIR) + "/demo/customer.txt";
  const std::vector<std::string> convert = {qorscreen, sample, "out.bas"};
  const std::map<std::string, std::string> env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  for (const PtySession session : {PtySession::kShell, PtySession::kOwn}) {
    std::vector<double> inPty, toFile, ratios;
    int conversionQueries = 0;
    for (int i = 0; i < pairs; ++i) {
      std::string shown;
      ProcessRun a, b;
      if (i % 2) {
        a = TimeProcessInPty(convert, dir, session, env, &shown);
        b = TimeProcess(convert, dir, dir + "/screen.txt", env);
      } else {
        b = TimeProcess(convert, dir, dir + "/screen.txt", env);
        a = TimeProcessInPty(convert, dir, session, env, &shown);
      }
      if (a.status != 0 || b.status != 0) {
        std::fprintf(stderr, "conversion failed: %d in the terminal, %d to a file\n", a.status,
                     b.status);
        return 1;
      }
      conversionQueries += Count(shown, kPositionQuery);
      inPty.push_back(a.seconds);
      toFile.push_back(b.seconds);
      ratios.push_back(a.seconds / b.seconds);
    }
    const bool shell = session == PtySession::kShell;
    std::printf(
        "conversion with both names, terminal %s: %.3f ms, output to a file %.3f ms (medians of "
        "%d pairs); median ratio %.3f (target <= 1.1%s); %d position queries (target 0)\n",
        shell ? "held as from a shell" : "its own session", Median(inPty) * 1e3,
        Median(toFile) * 1e3, pairs, Median(ratios), shell ? "" : ", for comparison",
        conversionQueries);
  }

  // The preview on a terminal: the bytes of its one frame, and the tabs' time against the letters'.
  {
    const char* const figure = "--preview on a terminal, 25 rows of 32767 tabs / of letters";
    const std::string letters(kMaxString, 'a'), tabs(kMaxString, '\t');
    std::string lettersImage, tabsImage;
    for (int r = 0; r < kRows; ++r) {
      lettersImage += letters + "\r\n";
      tabsImage += tabs + "\r\n";
    }
    WriteFile(dir + "/letters.txt", lettersImage);
    WriteFile(dir + "/tabs.txt", tabsImage);
    // Each cell in its longest UTF-8 form, a cursor move and every colour changed on each row, and
    // the start's and end's sequences.
    constexpr std::size_t kMostBytes = kRows * (kCols * 3 + 8 + 12) + 64;
    const std::vector<std::string> previewLetters = {qorscreen, "--preview", "letters.txt"},
                                   previewTabs = {qorscreen, "--preview", "tabs.txt"};
    std::vector<double> onLetters, onTabs, ratios;
    std::string lettersShown, tabsShown;
    bool done = true;
    for (int i = -1; i < paintRuns && done; ++i) {
      ProcessRun a, b;
      lettersShown.clear();
      tabsShown.clear();
      const std::string err = dir + "/preview-err.txt";
      if (i % 2) {
        a = TimeProcessInPty(previewTabs, dir, PtySession::kShell, env, &tabsShown, err);
        b = TimeProcessInPty(previewLetters, dir, PtySession::kShell, env, &lettersShown, err);
      } else {
        b = TimeProcessInPty(previewLetters, dir, PtySession::kShell, env, &lettersShown, err);
        a = TimeProcessInPty(previewTabs, dir, PtySession::kShell, env, &tabsShown, err);
      }
      done = a.status == 0 && b.status == 0 &&
             lettersShown.find(std::string(80, 'a')) != std::string::npos;
      if (i < 0) continue;
      onTabs.push_back(a.seconds);
      onLetters.push_back(b.seconds);
      ratios.push_back(a.seconds / b.seconds);
    }
    if (done) {
      std::printf(
          "--preview on a terminal, bytes written: 25 rows of 32767 letters %zu, of tabs %zu "
          "(target <= %zu)\n",
          lettersShown.size(), tabsShown.size(), kMostBytes);
      PrintFigure(figure, onTabs, onLetters, "tabs", "letters", "<= 3");
    } else {
      std::fprintf(stderr, "the preview did not paint the letters on the terminal\n");
      PrintNoFigure(figure);
    }
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(programs);
  return 0;
}
