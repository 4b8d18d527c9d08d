#include "start_up.h"

#include <csignal>
#include <cstddef>
#include <exception>

#include "console.h"
#include "convert_image.h"
#include "error_trap.h"
#include "prompts.h"

namespace qorscreen {

FileName Operand(const std::string& word) {
  return {.name = word, .standardStream = word == "-"};
}

namespace {

// The full-screen run, with a prompt for each missing name; the status it ends with when no
// failure ends it.
int Prompted(const std::array<std::string, 3>& ArgWords, const Options& options,
             Reporter& reporter) {
  console::SetColors(3, 0);
  console::ClearScreen();
  FileName ImageFile = Operand(ArgWords[1]), OutputFile = Operand(ArgWords[2]);
  const auto ask = [&](Answer answer, FileName& file) {
    if (answer.end == Answer::End::kInputEnded) reporter.Fail(Failure(kInputPastEnd));
    file = {.name = std::move(answer.name)};
    return answer.end == Answer::End::kAccepted;
  };
  if (ImageFile.name.empty() && !ask(PromptImageName(), ImageFile)) return kCancelled;
  if (OutputFile.name.empty() && !ask(PromptOutputName(), OutputFile)) return kCancelled;
  ConvertImage(ImageFile, OutputFile, options, reporter);
  return 0;
}

}  // namespace

void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               const std::vector<std::string>& args) {
  count = 0;
  for (const std::string& word : args) {
    if (count == max) return;
    ++count;
    words[static_cast<std::size_t>(count)] += word;
  }
}

int StartUp(const std::vector<std::string>& args, const Options& options) {
  // A reader of standard output or error that went away makes the write fail, and the program
  // ends by its own error. A temporary output needs no signal handling: it has no name until it
  // takes the output's place, or where it must have one, its maker sets up its removal.
  std::signal(SIGPIPE, SIG_IGN);
  std::array<std::string, 3> ArgWords;  // elements 1 and 2 are used
  int ArgCount = 0;
  const int MaxArgs = 2;
  SplitArgs(ArgCount, ArgWords, MaxArgs, args);

  Reporter reporter;
  // Both names given: a quiet job, as from a script or a Makefile, that leaves the terminal as it
  // is and says only what went wrong.
  if (!ArgWords[1].empty() && !ArgWords[2].empty()) {
    ConvertImage(Operand(ArgWords[1]), Operand(ArgWords[2]), options, reporter);
    return reporter.Failed() ? ErrorTrap(reporter, Report::kLineOnly) : EndRun(reporter);
  }
  // A prompt will run: the screen is drawn where standard input and output leave room for it, and
  // standard output never gets the screen's text.
  console::Begin({.inputIsData = ArgWords[1] == "-",
                  .outputIsData = ArgWords[2] == "-",
                  .screenTextAtEnd = false});
  int status = 0;
  try {
    status = Prompted(ArgWords, options, reporter);
  } catch (...) {
    reporter.Fail(AsFailure(std::current_exception()));
  }
  return reporter.Failed() ? ErrorTrap(reporter, Report::kScreenAndLine) : EndRun(reporter, status);
}

}  // namespace qorscreen
