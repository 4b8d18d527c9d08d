#include "diagnostics.h"

#include "quoted_name.h"

namespace qorscreen {

namespace {

// "FILE:ROW[:COL]: " for a place in a file.
std::string Place(std::string_view file, int row, int column) {
  std::string where = ShownName(file) + ':' + std::to_string(row);
  if (column > 0) where += ':' + std::to_string(column);
  return where + ": ";
}

}  // namespace

std::string_view TextOf(ErrorCode code) {
  return code >= 0 && code <= kLastErrorCode ? ErrorText[code] : "Unprintable error";
}

bool HasPlace(const Failure& error) {
  return !error.file().empty() && error.row() > 0;
}

std::string DiagnosticLine(const Failure& error) {
  std::string message(TextOf(error.code()));
  std::string detail = error.detail();
  if (error.writtenInPart())
    detail += (detail.empty() ? "" : "; ") + std::string("the file is written only in part");
  if (!detail.empty()) message += " (" + detail + ')';
  if (HasPlace(error))
    return Place(error.file(), error.row(), error.column()) + "error: " + message + '\n';
  std::string line = "qorscreen: ";
  if (!error.file().empty()) line += ShownName(error.file()) + ": ";
  return line + message + '\n';
}

std::string WarningLine(const Warning& warning) {
  return Place(warning.file, warning.row, warning.column) + "warning: " + WarningText(warning) +
         '\n';
}

}  // namespace qorscreen
