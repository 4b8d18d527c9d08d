#include "diagnostics.h"

#include <algorithm>
#include <cstddef>

#include "quoted_name.h"

namespace qorscreen {

namespace {

// "FILE:ROW[:COL]: " for a place in a file.
std::string Place(const std::string& file, int row, int column) {
  std::string where = ShownName(file) + ':' + std::to_string(row);
  if (column > 0) where += ':' + std::to_string(column);
  return where + ": ";
}

std::string ErrorLine(const Failure& error) {
  std::string message(TextOf(error.code()));
  if (!error.detail().empty()) message += " (" + error.detail() + ')';
  if (!error.file().empty() && error.row() > 0)
    return Place(error.file(), error.row(), error.column()) + "error: " + message + '\n';
  std::string line = "qorscreen: ";
  if (!error.file().empty()) line += ShownName(error.file()) + ": ";
  return line + message + '\n';
}

// Each failure on its own, in the file of the first where it names none.
std::vector<Failure> Failures(const Failure& error) {
  std::vector<Failure> all{error};
  for (Failure also : error.also()) {
    if (also.file().empty()) also.InFile(error.file());
    all.push_back(std::move(also));
  }
  return all;
}

}  // namespace

std::string_view TextOf(ErrorCode code) {
  return code >= 0 && code <= kLastErrorCode ? ErrorText[code] : "Unprintable error";
}

std::string DiagnosticLine(const Failure& error) {
  std::string lines;
  for (const Failure& e : Failures(error)) lines += ErrorLine(e);
  return lines;
}

std::string WarningLine(const Warning& warning) {
  return Place(warning.file, warning.row, warning.column) + "warning: " + warning.text + '\n';
}

std::string Diagnostics(const std::vector<Warning>& warnings, const Failure* error) {
  struct Said {
    int row, column;
    bool isError;
    std::string line;
    std::string file;
  };
  std::vector<Said> placed, unplaced;
  for (const Warning& w : warnings)
    (w.row > 0 ? placed : unplaced).push_back({w.row, w.column, false, WarningLine(w), w.file});
  if (error)
    for (const Failure& e : Failures(*error))
      (e.row() > 0 && !e.file().empty() ? placed : unplaced)
          .push_back({e.row(), e.column(), true, ErrorLine(e), e.file()});
  std::stable_sort(placed.begin(), placed.end(), [](const Said& a, const Said& b) {
    if (a.row != b.row) return a.row < b.row;
    if (a.column != b.column) return a.column < b.column;
    return a.isError && !b.isError;
  });
  std::string text;
  std::size_t errors = 0, warningsSaid = 0;
  std::string errorFile, warningFile;
  for (const Said& s : placed) {
    std::size_t& count = s.isError ? errors : warningsSaid;
    (s.isError ? errorFile : warningFile) = s.file;
    if (++count <= kMostOfAKind) text += s.line;
  }
  const auto more = [&](std::size_t count, const std::string& file, const char* kind) {
    if (count <= kMostOfAKind) return;
    text += "qorscreen: " + ShownName(file) + ": " + std::to_string(count - kMostOfAKind) +
            " more " + kind + '\n';
  };
  more(warningsSaid, warningFile, "warnings");
  more(errors, errorFile, "errors");
  for (const Said& s : unplaced) text += s.line;
  return text;
}

}  // namespace qorscreen
