// qorscreen: the command line, then the start-up. The one place the program ends.
#include <cstdio>
#include <string>

#include "options.h"
#include "start_up.h"
#include "version.h"

namespace {

// A wrong option: said on standard error before anything is drawn or opened.
constexpr int kUsageStatus = 2;

int Printed(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const qorscreen::CommandLine line = qorscreen::ReadCommandLine(argc, argv);
  switch (line.request) {
    case qorscreen::Request::kHelp:
      return Printed(qorscreen::kHelpText);
    case qorscreen::Request::kVersion:
      return Printed(std::string("qorscreen ") + kQorscreenVersion + "\n");
    case qorscreen::Request::kUsageError:
      std::fprintf(stderr, "qorscreen: %s\nTry 'qorscreen --help' for more information.\n",
                   line.problem.c_str());
      return kUsageStatus;
    case qorscreen::Request::kConvert:
      break;
  }
  return qorscreen::StartUp(line.names, line.options);
}
