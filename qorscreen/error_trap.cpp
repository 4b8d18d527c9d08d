#include "error_trap.h"

#include <unistd.h>

#include "console.h"
#include "diagnostics.h"
#include "write_all.h"

namespace qorscreen {

namespace {

void Say(const std::string& text) {
  // Nowhere left to say it if this fails: the exit status tells the code.
  (void)console::WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

std::string ScreenMessage(const BasicError& error) {
  return std::string(TextOf(error.code()));
}

int ErrorTrap(const BasicError& error, Report report, const std::vector<Warning>& warnings) {
  if (report == Report::kScreenAndLine) {
    console::Bell();
    console::WriteLine(ScreenMessage(error));
  }
  console::EndProgram();  // nothing to end when nothing was drawn
  Say(Diagnostics(warnings, &error));
  return error.code();
}

void SayWarnings(const std::vector<Warning>& warnings) {
  if (!warnings.empty()) Say(Diagnostics(warnings, nullptr));
}

}  // namespace qorscreen
