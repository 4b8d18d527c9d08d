// Conversion cost as a user meets it: the whole process.
//  1. The shipped sample converted over an existing output (a temporary file written beside it,
//     then renamed over it) against `cat` of the same file, in paired runs; the median of the
//     per-pair ratios (target: at most 1.0). Also against the floor for this job, a minimal
//     statically linked C program that copies the file to another.
//  2. A 1 GiB image whose first 25 lines are short against the 25-line image: reading stops at
//     line 25, so the times match; and the peak memory of that run (target: under 4 MiB).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_time.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::stoi(argv[1]) : 300;
  const std::string qorscreen = QORSCREEN_BIN;
  const std::string sample = std::string(SOURCE_DIR) + "/demo/customer.txt";
  char pattern[] = "/tmp/qorscreen-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);

  std::vector<std::vector<std::string>> commands = {{qorscreen, sample, "out.bas"},
                                                    {"cat", sample}};
#ifdef COPIER_BIN
  commands.push_back({COPIER_BIN, sample, "copy.bas"});
#endif
  const std::size_t n = commands.size();
  std::vector<std::vector<double>> times(n);
  std::vector<double> overCat, overCopier;
  for (int i = 0; i < runs; ++i) {
    // Rotate which goes first, so none always runs on a warmer machine.
    std::vector<double> t(n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t c = (k + static_cast<std::size_t>(i)) % n;
      const ProcessRun run = TimeProcess(commands[c], dir);
      if (run.status != 0) {
        std::fprintf(stderr, "%s failed: %d\n", commands[c][0].c_str(), run.status);
        return 1;
      }
      t[c] = run.seconds;
    }
    for (std::size_t c = 0; c < n; ++c) times[c].push_back(t[c]);
    overCat.push_back(t[0] / t[1]);
    if (n > 2) overCopier.push_back(t[0] / t[2]);
  }
  if (std::filesystem::file_size(dir + "/out.bas") == 0) {
    std::fprintf(stderr, "the conversion wrote nothing\n");
    return 1;
  }
  std::printf("sample conversion over an existing output: qorscreen %.3f ms, cat %.3f ms",
              Median(times[0]) * 1e3, Median(times[1]) * 1e3);
  if (n > 2) std::printf(", static C copier %.3f ms", Median(times[2]) * 1e3);
  std::printf(" (medians of %d)\n", runs);
  std::printf("  median ratio qorscreen/cat: %.3f (target <= 1.0)\n", Median(overCat));
  if (n > 2) {
    std::printf("  median ratio qorscreen/static copier: %.3f (the floor)\n", Median(overCopier));
  } else {
    std::printf("  no static copier in a sanitizer build\n");
  }

  // The big image: the sample's 25 lines, then data up to 1 GiB (a sparse file: no disk used).
  const std::string big = dir + "/big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    for (int i = 1; i <= 25; ++i) out << "line " << i << "\r\n";
    out << std::string(4096, 'x') << "\r\n";
  }
  std::filesystem::resize_file(big, 1ull << 30);
  const std::string small = dir + "/small.txt";
  {
    std::ofstream out(small, std::ios::binary);
    for (int i = 1; i <= 25; ++i) out << "line " << i << "\r\n";
  }
  std::vector<double> bigTimes, smallTimes;
  long maxRss = 0;
  for (int i = 0; i < runs / 3 + 1; ++i) {
    const ProcessRun s = TimeProcess({qorscreen, small, "small.bas"}, dir);
    const ProcessRun b = TimeProcess({qorscreen, big, "big.bas"}, dir);
    smallTimes.push_back(s.seconds);
    bigTimes.push_back(b.seconds);
    maxRss = std::max(maxRss, b.maxRssKiB);
  }
  std::printf(
      "1 GiB image: %.3f ms, 25-line image: %.3f ms (medians); peak memory %ld KiB "
      "(target < 4096)\n",
      Median(bigTimes) * 1e3, Median(smallTimes) * 1e3, maxRss);
  std::filesystem::remove_all(dir);
  return 0;
}
