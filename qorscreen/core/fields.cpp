/*
 * Finds the runs of '_' and '#' in a screen image that can be edited as fields. FindFields brings
 * each row to one byte per cell and hands it to FieldsOfRow, which scans it once from left to
 * right, keeping a run or reporting why not. No state outlives a call, apart from the warnings
 * added to findings.
 */
#include "fields.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "codes.h"
#include "utf8_text.h"

namespace qorscreen {

namespace {

bool IsMark(char ch) {
  return ch == '_' || ch == '#';
}

// ASCII only: an accented letter of code page 437 beside a run does not count as touching it.
bool IsLetterOrDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// A byte that PRINT acts on instead of showing it, or that moves what follows it.
bool IsControl(char ch) {
  // Where char is signed, bytes from 128 up would be negative and pass as below 32 without this
  // cast.
  const auto code = static_cast<unsigned char>(ch);
  return code < 32 || code == 127;
}

}  // namespace

std::vector<Field> FieldsOfRow(std::string_view cells, int row, std::string_view file,
                               Findings& findings) {
  std::vector<Field> fields;
  const auto warn = [&](int column, WarningKind kind) {
    findings.Warn({.file = file, .row = row, .column = column, .kind = kind});
  };
  // A 0-based index, equal to cells.size() when the row has no control byte, so that no column can
  // then exceed it.
  const std::size_t firstControl =
      std::find_if(cells.begin(), cells.end(), IsControl) - cells.begin();
  int lastEnd = -1;  // the column after the last field
  for (std::size_t i = 0; i < cells.size();) {
    const char mark = cells[i];
    if (!IsMark(mark)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < cells.size() && cells[end] == mark) ++end;
    const int column = static_cast<int>(i) + 1;
    const int width = static_cast<int>(end - i);
    const bool touched = (i > 0 && IsLetterOrDigit(cells[i - 1])) ||
                         (end < cells.size() && IsLetterOrDigit(cells[end]));
    // Moves past the whole run before any continue, so a rejected run is neither scanned again nor
    // split.
    i = end;
    if (width < kShortestField) continue;
    if (touched) {
      warn(column, WarningKind::kMarksTouchText);
    } else if (static_cast<std::size_t>(column) > firstControl) {
      warn(column, WarningKind::kFieldAfterControl);
    } else if (column > kCols) {
      warn(column, WarningKind::kFieldPastColumn80);
    } else {
      Field field{.row = row, .column = column, .width = width, .numeric = mark == '#'};
      // With 80 columns, a run of 5 at column 78 would end at 82, so its width becomes 80 - 78 + 1
      // = 3.
      if (column + width - 1 > kCols) {
        field.width = kCols - column + 1;
        warn(kCols + 1, WarningKind::kFieldCutAtColumn80);
      }
      // Only runs of different marks can meet, as in "__##"; equal marks form one run.
      if (column == lastEnd) warn(column, WarningKind::kFieldsTouch);
      lastEnd = column + width;
      fields.push_back(field);
    }
  }
  return fields;
}

std::vector<Field> FindFields(const Image& image, const Options& options, Findings& findings) {
  std::vector<Field> fields;
  const std::size_t rows = std::min(image.rows.size(), static_cast<std::size_t>(kRows));
  for (std::size_t r = 0; r < rows; ++r) {
    std::string_view line = image.rows[r];
    // Declared outside the if because line views its text until FieldsOfRow returns.
    std::string converted;
    if (options.utf8Image) {
      if (r == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      converted = Cp437FromUtf8(line).text;
      line = converted;
    }
    const std::vector<Field> row = FieldsOfRow(line, static_cast<int>(r) + 1, image.name, findings);
    fields.insert(fields.end(), row.begin(), row.end());
  }
  return fields;
}

}  // namespace qorscreen
