/*
 * Fork divides the work: the parent returns at once with the process id, while the child sets
 * itself up and execs, so its failures reach the caller only as an exit status.
 */
#include "start_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

pid_t StartProgram(const ProgramStart& start) {
  if (start.argv.empty()) throw std::invalid_argument("StartProgram without a program");
  // The argument vector is built before the fork, so the child only calls what exec needs.
  std::vector<char*> args;
  for (const auto& a : start.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid > 0) return pid;
  // Runs before chdir, so relative paths in it still resolve against the parent's folder.
  if (start.inChild) start.inChild();
  if (chdir(start.cwd.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : start.env) setenv(name.c_str(), value.c_str(), 1);
  execvp(args[0], args.data());
  _exit(127);
}

int ExitStatus(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}
