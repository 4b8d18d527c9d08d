#include "error_trap.h"

#include <unistd.h>

#include "console.h"
#include "diagnostics.h"
#include "file_errors.h"
#include "write_all.h"

namespace qorscreen {

namespace {

void Say(const std::string& text) {
  // Nowhere left to say it if this fails: the exit status tells the code.
  (void)console::WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

std::string ScreenMessage(const Failure& error) {
  return std::string(TextOf(error.code()));
}

std::optional<Failure> EndConsole() {
  const std::optional<console::EndFailure> failure = console::EndProgram();
  if (!failure) return std::nullopt;
  return seqfile::FileError(failure->err, seqfile::Op::kWrite, failure->name);
}

int ErrorTrap(const Failure& error, Report report, const std::vector<Warning>& warnings) {
  if (report == Report::kScreenAndLine) {
    console::Bell();
    console::WriteLine(ScreenMessage(error));
  }
  Failure said = error;
  // Nothing to end when nothing was drawn; a failure there is said after the error itself.
  if (std::optional<Failure> ending = EndConsole()) said.Also(*ending);
  Say(Diagnostics(warnings, &said));
  return error.code();
}

void SayWarnings(const std::vector<Warning>& warnings) {
  if (!warnings.empty()) Say(Diagnostics(warnings, nullptr));
}

}  // namespace qorscreen
