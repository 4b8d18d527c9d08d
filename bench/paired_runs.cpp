/*
 * Gathers one time per command and round, then prints how two commands compare. Interleave fills
 * the lists so that index i holds the same round for every command, and PrintFigure relies on that
 * when it divides them entry by entry. The file helpers set up programs and inputs and read
 * results back.
 */
#include "paired_runs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "process_time.h"

bool Interleave(const std::vector<Command>& commands, const std::string& cwd, int rounds,
                Timed& timed) {
  const std::size_t n = commands.size();
  timed.seconds.assign(n, {});
  timed.maxRssKiB.assign(n, 0);
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t k = 0; k < n; ++k) {
      // Round -1 starts at command 0, so three commands run as 0 1 2, then 1 2 0, then 2 0 1.
      const std::size_t c = (k + static_cast<std::size_t>(round + 1)) % n;
      const Command& command = commands[c];
      const ProcessRun run = TimeProcess(command.argv, cwd, command.outPath, {}, command.errPath);
      // The warm-up round is checked too; a failure leaves timed partly filled.
      if (run.status != command.status) {
        std::fprintf(stderr, "%s ended with status %d, not %d\n", command.name.c_str(), run.status,
                     command.status);
        return false;
      }
      if (round < 0) continue;
      timed.seconds[c].push_back(run.seconds);
      timed.maxRssKiB[c] = std::max(timed.maxRssKiB[c], run.maxRssKiB);
    }
  }
  return true;
}

namespace {

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
  return r;
}

}  // namespace

void PrintFigure(const char* what, const std::vector<double>& a, const std::vector<double>& b,
                 const char* aName, const char* bName, const char* target) {
  // The median of the ratios, not the ratio of the medians: times 2 and 9 against 1 and 3 give
  // 2.5, not 5.5 / 2 = 2.75.
  const Quartiles q = QuartilesOf(Ratios(a, b));
  std::printf(
      "%s: median ratio %.3f (interquartile %.3f to %.3f) over %zu runs (target %s); %s %.3f ms, "
      "%s %.3f ms (medians)\n",
      what, q.median, q.q1, q.q3, a.size(), target, aName, Median(a) * 1e3, bName, Median(b) * 1e3);
}

bool Checks::Require(bool done, const std::string& what) {
  if (!done) std::fprintf(stderr, "%s\n", what.c_str());
  // One failure keeps ok_ false, whatever later checks find.
  ok_ = ok_ && done;
  return done;
}

void PrintNoFigure(const char* what) {
  std::printf("%s: no figure, the runs did not do the job\n", what);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::string Copied(const std::string& program, const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string copy = folder + "/" + std::filesystem::path(program).filename().string();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}
