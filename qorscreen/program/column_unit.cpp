#include "column_unit.h"

#include <cstddef>

#include "codes.h"
#include "utf8.h"

namespace qorscreen {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The byte offset where the cell `cell` (from 1) begins in UTF-8 text, cells being cut as the
// conversion cuts them: an ASCII byte, a well-formed character, or a run of bytes that are not
// UTF-8 (a byte that begins nothing, a character cut off by the byte after it or by the end).
std::size_t Utf8Offset(std::string_view text, int cell) {
  console::Utf8Decoder decoder;
  std::size_t at = 0;
  bool inBadRun = false;
  int cells = 0;  // the cells that begin before at
  while (at < text.size()) {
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
    if (++cells == cell) return begun;
  }
  return text.size() + static_cast<std::size_t>(cell - cells - 1);
}

}  // namespace

int ByteColumn(std::string_view line, int row, bool utf8, int cell) {
  if (cell <= 0 || !utf8) return cell;
  // Editors show the row without the mark, and count its bytes from there.
  if (row == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  return static_cast<int>(Utf8Offset(line, cell)) + 1;
}

int ColumnsInUnit::Column(int row, int cell) const {
  if (options_.columnUnit == ColumnUnit::kCell || row < 1 ||
      static_cast<std::size_t>(row) > image_.rows.size())
    return cell;
  return ByteColumn(image_.rows[static_cast<std::size_t>(row) - 1], row, options_.utf8Image, cell);
}

void ColumnsInUnit::Warn(const Warning& warning) {
  Warning inUnit = warning;
  // Only the image's own places: a colour layer is ASCII, its bytes its cells.
  if (warning.file == image_.name) inUnit.column = Column(warning.row, warning.column);
  to_.Warn(inUnit);
}

void ColumnsInUnit::Fault(const CharacterFault& fault, std::string_view file, int row) {
  CharacterFault inUnit = fault;
  if (file == image_.name) inUnit.column = Column(row, fault.column);
  to_.Fault(inUnit, file, row);
}

void ColumnsInUnit::Error(const Failure& error) {
  to_.Error(Of(error));
}

Failure ColumnsInUnit::Of(const Failure& failure) const {
  Failure inUnit = failure;
  if (failure.file() == image_.name) inUnit.AtColumn(Column(failure.row(), failure.column()));
  return inUnit;
}

}  // namespace qorscreen
