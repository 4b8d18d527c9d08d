#include "process_time.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "start_program.h"

ProcessRun TimeProcess(const std::vector<std::string>& argv, const std::string& cwd) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartProgram({.argv = argv, .cwd = cwd, .inChild = [] {
                                    const int null = open("/dev/null", O_RDWR);
                                    dup2(null, 0);
                                    dup2(null, 1);
                                  }});
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss, ExitStatus(status)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
