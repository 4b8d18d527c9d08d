#include "diagnostics.h"

#include "quoted_name.h"

namespace qorscreen {

namespace {

// The names of the standard streams, which the messages write as words, not as file names.
constexpr std::string_view kStreamNames[] = {"standard input", "standard output", "standard error"};

// A file's name as a message shows it; a standard stream's as its words.
std::string ShownFile(std::string_view file) {
  for (const std::string_view stream : kStreamNames)
    if (file == stream) return std::string(file);
  return ShownName(file);
}

// "FILE:ROW[:COL]: " for a place in a file.
std::string Place(std::string_view file, int row, int column) {
  std::string where = PlaceName(file) + ':' + std::to_string(row);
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
  if (!error.file().empty()) line += ShownFile(error.file()) + ": ";
  return line + message + '\n';
}

std::string WarningLine(const Warning& warning) {
  return Place(warning.file, warning.row, warning.column) + "warning: " + WarningText(warning) +
         '\n';
}

}  // namespace qorscreen
