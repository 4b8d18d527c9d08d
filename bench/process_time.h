// Whole-process measurements: run a command to its end and report its wall time and peak memory.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ProcessRun {
  double seconds;
  long maxRssKiB;
  int status;  // exit status, or 128 + signal
};

// Runs argv in cwd with standard input from /dev/null and standard output to outPath (created or
// emptied, as `> outPath` does), the environment's variables set to env on top of the inherited
// ones. Standard error goes to errPath the same way, or stays the caller's when errPath is empty.
// Paths are taken from the caller's folder, not cwd.
ProcessRun TimeProcess(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& outPath = "/dev/null",
                       const std::map<std::string, std::string>& env = {},
                       const std::string& errPath = "");
// How the program holds the pseudo-terminal. kShell: as a program started from a shell, which owns
// the terminal's session; the program only has it as its standard files, and the session's set-up
// and hang-up at the end are not its cost. kOwn: as the tests' terminal starts programs, the leader
// of a session of its own whose controlling terminal it is, which adds both to its time.
enum class PtySession { kShell, kOwn };
// Runs argv in cwd with a new 80x25 pseudo-terminal as its three standard files, with env set as
// above. What it writes to the terminal is read as it comes and, when output is given, kept there;
// nothing answers it (no reply to a position query, no keys). With errPath, standard error goes
// there instead (kShell only), so that the terminal gets what the program draws alone.
ProcessRun TimeProcessInPty(const std::vector<std::string>& argv, const std::string& cwd,
                            PtySession session, const std::map<std::string, std::string>& env = {},
                            std::string* output = nullptr, const std::string& errPath = "");
double Median(std::vector<double> values);

// The quartiles of a set of figures, linear between neighbours; q1 to q3 is the spread.
struct Quartiles {
  double q1, median, q3;
};
Quartiles QuartilesOf(std::vector<double> values);
