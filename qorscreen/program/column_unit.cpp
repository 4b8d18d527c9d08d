#include "column_unit.h"

#include <cstddef>
#include <vector>

#include "codes.h"
#include "paint_check.h"
#include "utf8.h"

namespace qorscreen {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where each cell of UTF-8 text begins, cells being cut as the conversion cuts them: an ASCII
// byte, a well-formed character, or a run of bytes that are not UTF-8 (a byte that begins
// nothing, a character cut off by the byte after it or by the end). Stops after `cells` cells.
std::vector<std::size_t> Utf8CellStarts(std::string_view text, std::size_t cells) {
  console::Utf8Decoder decoder;
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  bool inBadRun = false;
  while (at < text.size() && starts.size() < cells) {
    const auto b = static_cast<unsigned char>(text[at]);
    const std::size_t begun = at;
    if (b < 0x80) {
      ++at;
      inBadRun = false;
    } else {
      auto step = console::Utf8Decoder::Step::kMore;
      while (step == console::Utf8Decoder::Step::kMore && at < text.size())
        step = decoder.Feed(static_cast<unsigned char>(text[at++]));
      decoder.Reset();
      if (step == console::Utf8Decoder::Step::kChar) {
        inBadRun = false;
      } else {
        if (step == console::Utf8Decoder::Step::kBroken) --at;  // read again as its own
        if (at == begun) ++at;
        if (inBadRun) continue;  // the run goes on in the same cell
        inBadRun = true;
      }
    }
    starts.push_back(begun);
  }
  return starts;
}

// The byte offset where the cell `cell` (from 1) begins; past the text, one byte a cell.
std::size_t Utf8Offset(std::string_view text, int cell) {
  const std::vector<std::size_t> starts = Utf8CellStarts(text, static_cast<std::size_t>(cell));
  if (starts.size() == static_cast<std::size_t>(cell)) return starts.back();
  return text.size() + static_cast<std::size_t>(cell) - starts.size() - 1;
}

}  // namespace

int ByteColumn(std::string_view line, int row, bool utf8, int cell) {
  if (cell <= 0 || !utf8) return cell;
  // Editors show the row without the mark, and count its bytes from there.
  if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  return static_cast<int>(Utf8Offset(line, cell)) + 1;
}

namespace {

// The shown column of each cell of a line, and the one after them: a tab reaches the next tab
// stop. Empty for a line without a tab, whose cells are its columns.
std::vector<int> ShownColumns(std::string_view line, int row, bool utf8) {
  if (line.find('\t') == std::string_view::npos) return {};
  std::vector<std::size_t> starts;
  if (utf8) {
    if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    starts = Utf8CellStarts(line, line.size());
  } else {
    starts.resize(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) starts[i] = i;
  }
  std::vector<int> shown;
  shown.reserve(starts.size() + 1);
  int column = 1;
  for (const std::size_t start : starts) {
    shown.push_back(column);
    column = line[start] == '\t'
                 ? (column - 1) / kEditorTabStop * kEditorTabStop + kEditorTabStop + 1
                 : column + 1;
  }
  shown.push_back(column);  // the column after the text
  return shown;
}

// The byte column of each cell of a UTF-8 line as ByteColumn counts it, and the one after them.
std::vector<int> ByteColumns(std::string_view line, int row) {
  const bool mark = row == 1 && line.starts_with(kByteOrderMark);
  if (mark) line.remove_prefix(kByteOrderMark.size());
  const std::vector<std::size_t> starts = Utf8CellStarts(line, line.size());
  std::vector<int> columns;
  columns.reserve(starts.size() + 1);
  for (const std::size_t start : starts) columns.push_back(static_cast<int>(start) + 1);
  columns.push_back(static_cast<int>(line.size()) + 1);
  return columns;
}

}  // namespace

int ColumnsInUnit::CountedColumn(int row, int cell) const {
  if (row < 1 || cell <= 0 || static_cast<std::size_t>(row) > image_.rows.size()) return cell;
  const bool bytes = options_.columnUnit == ColumnUnit::kByte;
  // The row's columns are counted once, for all the places in it: a row of 32767 control bytes
  // has as many warnings. Cells as an editor shows them need counting only in a row with a tab.
  if (shownRow_ != row) {
    const std::string& line = image_.rows[static_cast<std::size_t>(row) - 1];
    shown_ = bytes ? ByteColumns(line, row) : ShownColumns(line, row, options_.utf8Image);
    shownRow_ = row;
  }
  if (shown_.empty()) return cell;
  const auto at = static_cast<std::size_t>(cell - 1);
  if (at < shown_.size()) return shown_[at];
  return shown_.back() + static_cast<int>(at - (shown_.size() - 1));
}

void ColumnsInUnit::Warn(const Warning& warning) {
  // Only the image's own places: a colour layer is ASCII, its bytes its cells. A warning whose
  // column stays is passed on as it came, not copied.
  if (!InImage(warning.file)) return to_.Warn(warning);
  const int column = Column(warning.row, warning.column);
  if (column == warning.column) return to_.Warn(warning);
  WarnAt(warning, column);
}

void ColumnsInUnit::WarnAt(const Warning& warning, int column) {
  Warning inUnit = warning;
  inUnit.column = column;
  to_.Warn(inUnit);
}

void ColumnsInUnit::Fault(const CharacterFault& fault, std::string_view file, int row) {
  CharacterFault inUnit = fault;
  if (InImage(file)) inUnit.column = Column(row, fault.column);
  to_.Fault(inUnit, file, row);
}

void ColumnsInUnit::Error(const Failure& error) {
  to_.Error(Of(error));
}

Failure ColumnsInUnit::Of(const Failure& failure) const {
  Failure inUnit = failure;
  if (InImage(failure.file())) inUnit.AtColumn(Column(failure.row(), failure.column()));
  return inUnit;
}

}  // namespace qorscreen
