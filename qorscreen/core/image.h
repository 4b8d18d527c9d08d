// A screen image as it was read: the rows that the conversion takes, and what the reading found
// past them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "colour_layer_text.h"
#include "errors.h"

namespace qorscreen {

struct Image {
  // The drawing's colour layer, when one goes with it (or the colours of a screen read back, where
  // any cell had other than the default ones): the source then paints its colours too. First, so
  // that the room for its 2,000 cells, untouched in a run without one, lies apart from the members
  // every run writes rather than between them.
  std::optional<DrawnColours> colours{};
  // The image's name, as the messages write it.
  std::string name{};
  // Its first lines, at most 25 (kRows), each without its line end and without NUL bytes.
  std::vector<std::string> rows{};
  // Why the reading stopped short, after the rows above: the line that could not be read (error
  // 14 at its row for one too long) or the read that failed, naming the file.
  std::optional<Failure> failure{};
  // Whether the last row ended with a line end, rather than at the end of the data.
  bool lastRowEnded = false;
  // The data ended at a Ctrl-Z byte (0x1A) within the rows or right after them, rather than at the
  // end of the file or at the 25th row.
  bool endedAtCtrlZ = false;
  // What follows the rows, looked for only in a regular file and only in the 64 KiB after them:
  // whether text (any byte but a blank, CR, LF, NUL or Ctrl-Z) follows that Ctrl-Z, and the
  // number of the first row after the 25th that holds a byte other than a blank (0: none).
  bool textAfterCtrlZ = false;
  int rowWithTextAfter = 0;
};

}  // namespace qorscreen
