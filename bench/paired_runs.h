// Programs measured against their peers in the same run: whole processes, the commands of a
// figure run one after the other in rounds whose order rotates, so that load on the machine hits
// every side alike; each figure the median of the per-round ratios, with their interquartile range.
#pragma once

#include <string>
#include <vector>

struct Command {
  std::string name;
  std::vector<std::string> argv;
  int status = 0;                     // the exit status every run must end with
  std::string outPath = "/dev/null";  // standard output, as `> outPath`
  std::string errPath = "/dev/null";  // standard error, as `2> errPath`
};

struct Timed {
  std::vector<std::vector<double>> seconds;  // per command, per round
  std::vector<long> maxRssKiB;               // per command, the greatest of its rounds
};

// Runs every command once per round in cwd, the first of them moving on by one each round, after
// one round that warms the caches and is not counted. False, with the reason on standard error,
// when a run ends with another status than its command's.
bool Interleave(const std::vector<Command>& commands, const std::string& cwd, int rounds,
                Timed& timed);

// One figure line: the median ratio of a to b with its quartiles, the target, and the median
// times.
void PrintFigure(const char* what, const std::vector<double>& a, const std::vector<double>& b,
                 const char* aName, const char* bName, const char* target);

// What a benchmark's runs must have done: each check that fails is said on standard error, and
// the benchmark then ends with status 1.
class Checks {
 public:
  // done, said when it is false.
  bool Require(bool done, const std::string& what);
  int Status() const { return ok_ ? 0 : 1; }

 private:
  bool ok_ = true;
};

// The line in place of a figure whose runs did not do their job.
void PrintNoFigure(const char* what);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

// A copy of a program in folder, as an install makes one. A file that the linker has just
// written lies in the page cache in pieces that differ from link to link, and a program starts
// with a page fault for each piece it touches: from the build tree the same code measured up to
// 0.06 apart between two links. Copied, both programs of a figure start alike.
std::string Copied(const std::string& program, const std::string& folder);
