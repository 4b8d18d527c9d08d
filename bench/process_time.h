// Whole-process measurements: run a command to its end and report its wall time and peak memory.
#pragma once

#include <string>
#include <vector>

struct ProcessRun {
  double seconds;
  long maxRssKiB;
  int status;  // exit status, or 128 + signal
};

// Runs argv with standard output to /dev/null, in cwd.
ProcessRun TimeProcess(const std::vector<std::string>& argv, const std::string& cwd);
double Median(std::vector<double> values);
