// Starts a program as a child process: the one place where tests and benchmarks fork and exec.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProgramStart {
  std::vector<std::string> argv;  // argv[0] is a path, or a name looked up in PATH
  std::string cwd = ".";
  std::map<std::string, std::string> env = {};  // set in the child on top of the inherited ones
  // Runs in the child before it changes folder, e.g. to connect its standard files.
  std::function<void()> inChild = {};
};

// Forks; the child runs start.inChild, changes to start.cwd (exit status 126 when it cannot),
// sets start.env and executes start.argv (exit status 127 when it cannot). Returns the child's
// process id.
pid_t StartProgram(const ProgramStart& start);

// A wait status as one number: the exit status, or 128 + the signal that ended the process.
int ExitStatus(int waitStatus);
