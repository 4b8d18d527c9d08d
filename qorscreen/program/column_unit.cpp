#include "column_unit.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "byte_scan.h"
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

// The first columns of a line in a unit: of at most `cells` cells, and when the line has fewer,
// the column after them as well (`whole`).
struct FirstColumns {
  std::vector<int> columns;
  bool whole = false;
};

// Where each of the first `cells` cells of a line begins: with --utf8 as the conversion cuts
// them (a byte-order mark that begins the first row not counted), else each byte a cell.
std::vector<std::size_t> CellStarts(std::string_view& line, int row, bool utf8, std::size_t cells) {
  if (!utf8) {
    std::vector<std::size_t> starts(std::min(cells, line.size()));
    for (std::size_t i = 0; i < starts.size(); ++i) starts[i] = i;
    return starts;
  }
  if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  return Utf8CellStarts(line, cells);
}

// The shown column after a cell that begins with `byte` at `column`: a tab reaches the next stop.
int ShownAfter(int column, char byte) {
  return byte == '\t' ? (column - 1) / kEditorTabStop * kEditorTabStop + kEditorTabStop + 1
                      : column + 1;
}

// The shown column of each of the first `cells` cells of a line.
FirstColumns ShownColumns(std::string_view line, int row, bool utf8, std::size_t cells) {
  const std::vector<std::size_t> starts = CellStarts(line, row, utf8, cells);
  FirstColumns first;
  first.columns.reserve(starts.size() + 1);
  int column = 1;
  for (const std::size_t start : starts) {
    first.columns.push_back(column);
    column = ShownAfter(column, line[start]);
  }
  first.whole = starts.size() < cells;
  if (first.whole) first.columns.push_back(column);  // the column after the text
  return first;
}

// ShownColumns of a line read without --utf8 (each byte a cell), carried on from the first
// shown.size() cells to the first `cells`; whether they are all its cells.
bool ShownColumnsOfBytes(std::string_view line, std::size_t cells, std::vector<int>& shown) {
  std::size_t at = shown.size();
  int column = at == 0 ? 1 : ShownAfter(shown.back(), line[at - 1]);
  const std::size_t end = std::min(cells, line.size());
  shown.reserve(end + 1);
  for (; at < end; ++at) {
    shown.push_back(column);
    column = ShownAfter(column, line[at]);
  }
  if (line.size() >= cells) return false;
  shown.push_back(column);  // the column after the text
  return true;
}

// The byte column of each of the first `cells` cells of a UTF-8 line as ByteColumn counts it.
FirstColumns ByteColumns(std::string_view line, int row, std::size_t cells) {
  const std::vector<std::size_t> starts = CellStarts(line, row, true, cells);
  FirstColumns first;
  first.columns.reserve(starts.size() + 1);
  for (const std::size_t start : starts) first.columns.push_back(static_cast<int>(start) + 1);
  first.whole = starts.size() < cells;
  if (first.whole) first.columns.push_back(static_cast<int>(line.size()) + 1);
  return first;
}

}  // namespace

int ColumnsInUnit::CountedColumn(int row, int cell) const {
  if (row < 1 || cell <= 0 || static_cast<std::size_t>(row) > image_.rows.size()) return cell;
  const bool bytes = options_.columnUnit == ColumnUnit::kByte;
  const std::string& line = image_.rows[static_cast<std::size_t>(row) - 1];
  // Cells as an editor shows them need counting only in a row with a tab: in the others each
  // cell is its column, which an empty shown_ says.
  if (shownRow_ != row) {
    shownRow_ = row;
    shown_.clear();
    shownWhole_ = false;
    if (!bytes && line.find('\t') == std::string::npos) return cell;
  }
  // The row's columns are counted once for all the places in it (a row of 32767 control bytes
  // has as many warnings), and only as far as its places go, twice as far each time one goes
  // further: a row of 32767 tabs may have its only places in its first 80 cells.
  const auto at = static_cast<std::size_t>(cell - 1);
  if (at >= shown_.size() && !shownWhole_) {
    const std::size_t cells = std::max(at + 1, 2 * shown_.size());
    if (!bytes && !options_.utf8Image) {
      shownWhole_ = ShownColumnsOfBytes(line, cells, shown_);  // carried on, not counted anew
    } else {
      FirstColumns first = bytes ? ByteColumns(line, row, cells)
                                 : ShownColumns(line, row, options_.utf8Image, cells);
      shown_ = std::move(first.columns);
      shownWhole_ = first.whole;
    }
  }
  if (at < shown_.size()) return shown_[at];
  return shown_.back() + static_cast<int>(at - (shown_.size() - 1));
}

bool ColumnsInUnit::NeedsText(std::string_view row) const {
  if (options_.columnUnit == ColumnUnit::kCell) return row.find('\t') != std::string_view::npos;
  return options_.utf8Image && FindHigh(row) != row.size();
}

void ColumnsInUnit::Warn(const Warning& warning) {
  // Only the image's own places: a colour layer is ASCII, its bytes its cells. A warning whose
  // column stays is passed on as it came, not copied.
  if (!InImage(warning.file)) return to_.Warn(warning);
  const int column = Column(warning.row, warning.column);
  if (column == warning.column) return to_.Warn(warning);
  WarnAt(warning, column);
}

void ColumnsInUnit::WarnRun(const Warning& first, int count) {
  if (!InImage(first.file)) return to_.WarnRun(first, count);
  // Passed on whole where each of the row's cells is its column (Column counts the row first).
  if (Column(first.row, first.column) == first.column &&
      (sameColumns_ || (first.row == shownRow_ && shown_.empty())))
    return to_.WarnRun(first, count);
  Findings::WarnRun(first, count);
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
