// qorscreen: the command line, then the start-up. The one place the program ends.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "diagnostics.h"
#include "file_errors.h"
#include "import_image.h"
#include "preview.h"
#include "start_up.h"
#include "version.h"
#include "write_all.h"

namespace {

// A wrong option: said on standard error before anything is drawn or opened.
constexpr int kUsageStatus = 2;

// The help or the version on standard output. A reader that went away (qorscreen --help | head
// -1) makes the write fail instead of ending the program by SIGPIPE: that is said, with the
// error's status.
int Printed(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  if (console::WriteAll(STDOUT_FILENO, text.data(), text.size())) return 0;
  const Failure failure = seqfile::FileError(errno, seqfile::Op::kWrite, "standard output");
  const std::string line = qorscreen::DiagnosticLine(failure);
  (void)console::WriteAll(STDERR_FILENO, line.data(), line.size());
  return failure.code();
}

}  // namespace

int main(int argc, char** argv) {
  const qorscreen::CommandLine line = qorscreen::ReadCommandLine(argc, argv);
  switch (line.request) {
    case qorscreen::Request::kHelp:
      return Printed(qorscreen::kHelpText);
    case qorscreen::Request::kVersion:
      return Printed(std::string("qorscreen ") + kQorscreenVersion + "\n" + kQorscreenCopyright);
    case qorscreen::Request::kUsageError:
      std::fprintf(stderr, "qorscreen: %s\nTry 'qorscreen --help' for more information.\n",
                   line.problem.c_str());
      return kUsageStatus;
    case qorscreen::Request::kPreview:
      return qorscreen::Preview(line.names, line.options);
    case qorscreen::Request::kImport:
      return qorscreen::ImportRun(line.names, line.options, line.colours);
    case qorscreen::Request::kConvert:
      break;
  }
  return qorscreen::StartUp(line.names, line.options);
}
