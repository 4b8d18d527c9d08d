// Conversion cost as a user meets it: the whole process.
//  1. The shipped sample against `cat` of the same file, in paired runs; the median of the
//     per-pair ratios (target: at most 1.0).
//  2. A 1 GiB image whose first 25 lines are short against the 25-line image: reading stops at
//     line 25, so the times match; and the peak memory of that run (target: under 4 MiB).
#include <unistd.h>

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

  std::vector<double> ratios, gen, cat;
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so neither always runs on a warmer machine.
    ProcessRun a, b;
    if (i % 2) {
      a = TimeProcess({qorscreen, sample, "out.bas"}, dir);
      b = TimeProcess({"cat", sample}, dir);
    } else {
      b = TimeProcess({"cat", sample}, dir);
      a = TimeProcess({qorscreen, sample, "out.bas"}, dir);
    }
    if (a.status != 0) {
      std::fprintf(stderr, "qorscreen failed: %d\n", a.status);
      return 1;
    }
    gen.push_back(a.seconds);
    cat.push_back(b.seconds);
    ratios.push_back(a.seconds / b.seconds);
  }
  std::printf("sample conversion: qorscreen %.3f ms, cat %.3f ms (medians of %d)\n",
              Median(gen) * 1e3, Median(cat) * 1e3, runs);
  std::printf("  median ratio qorscreen/cat: %.3f (target <= 1.0)\n", Median(ratios));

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
