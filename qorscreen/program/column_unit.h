// The columns of the places in a screen image, counted as the user asked (--column-unit): cells as
// an editor shows the line (a tab reaching the next tab stop, every 8 columns), or bytes of the
// line as read, which editors that count bytes (vim's quickfix list) go to directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "findings.h"
#include "image.h"
#include "options.h"

namespace qorscreen {

// The byte column (from 1) of the cell column `cell` in a row's line as read: with --utf8 each
// character, and each run of bytes that are not UTF-8, is one cell, and a byte-order mark that
// begins the first row is not counted (editors do not show it); else a cell is a byte. Columns
// past the line's last cell go on one byte a cell. 0 stays 0 (the row as a whole).
int ByteColumn(std::string_view line, int row, bool utf8, int cell);

// Passes on what the conversion finds, each column in the unit the options ask for.
class ColumnsInUnit final : public Findings {
 public:
  // image must outlive this; to gets every finding.
  ColumnsInUnit(const Image& image, const Options& options, Findings& to)
      : image_(image),
        options_(options),
        to_(to),
        sameColumns_(options.columnUnit == ColumnUnit::kByte && !options.utf8Image) {}

  void Warn(const Warning& warning) override;
  void WarnRun(const Warning& first, int count) override;
  void Fault(const CharacterFault& fault, std::string_view file, int row) override;
  void Error(const Failure& error) override;

  // A failure with a place in the image, its column in the unit.
  Failure Of(const Failure& failure) const;

  // Whether a place in a row of this text may need the text to be counted in the unit: false
  // where each of its cells is its column (in cells, a row without a tab; in bytes, a row read as
  // bytes, or one of ASCII with --utf8), so that the row's text may be let go once it is passed.
  bool NeedsText(std::string_view row) const;

 private:
  // Whether a place is in the image: a name compared by where it is held first, since the
  // conversion's places all carry the image's own name.
  bool InImage(std::string_view file) const {
    const std::string& name = image_.name;
    return (file.data() == name.data() && file.size() == name.size()) || file == name;
  }
  // Inline: it runs for every place, and in most rows (the rows without a tab, every row when
  // bytes of a line read without --utf8 are asked for) each cell is its column.
  int Column(int row, int cell) const {
    if (sameColumns_ || (row == shownRow_ && shown_.empty())) return cell;
    return CountedColumn(row, cell);
  }
  int CountedColumn(int row, int cell) const;
  // The warning passed on at another column: a copy, made apart from the warnings passed on as
  // they came so that those need no room for one.
  [[gnu::noinline]] void WarnAt(const Warning& warning, int column);

  const Image& image_;
  Options options_;
  Findings& to_;
  // Bytes of a line read without --utf8 are its cells: every column is as it came.
  bool sameColumns_;
  // The column, in the unit asked for, of each of the first cells of row shownRow_, and when
  // they are all of its cells (shownWhole_) of the one after them; empty where a cell is its
  // column. Counted for a row with a place, as far as its places go.
  mutable int shownRow_ = 0;
  mutable std::vector<int> shown_;
  mutable bool shownWhole_ = false;
};

}  // namespace qorscreen
