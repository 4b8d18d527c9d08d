// Runs one of the programs without a terminal: standard input from a string, standard output
// and standard error captured.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  int status;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                     const std::string& input = "");
