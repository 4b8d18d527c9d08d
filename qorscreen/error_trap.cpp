#include "error_trap.h"

#include <unistd.h>

#include "console.h"
#include "quoted_name.h"
#include "write_all.h"

namespace qorscreen {

std::string_view TextOf(ErrorCode code) {
  return code >= 0 && code <= kLastErrorCode ? ErrorText[code] : "Unprintable error";
}

std::string ScreenMessage(const BasicError& error) {
  std::string message(TextOf(error.code()));
  if (error.column() > 0)
    message +=
        " in row " + std::to_string(error.row()) + ", column " + std::to_string(error.column());
  return message;
}

std::string DiagnosticLine(const BasicError& error) {
  std::string where = ShownName(error.file());
  if (!where.empty() && error.row() > 0) {
    where += ':' + std::to_string(error.row());
    if (error.column() > 0) where += ':' + std::to_string(error.column());
  }
  std::string line = "qorscreen: ";
  if (!where.empty()) line += where + ": ";
  line += TextOf(error.code());
  if (!error.detail().empty()) line += " (" + error.detail() + ')';
  return line + '\n';
}

int ErrorTrap(const BasicError& error, Report report) {
  if (report == Report::kScreenAndLine) {
    console::Bell();
    console::WriteLine(ScreenMessage(error));
    console::EndProgram();
  }
  const std::string line = DiagnosticLine(error);
  // Nowhere left to say it if this fails: the exit status tells the code.
  (void)console::WriteAll(STDERR_FILENO, line.data(), line.size());
  return error.code();
}

}  // namespace qorscreen
