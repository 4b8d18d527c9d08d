// The fields drawn in a screen image: where a data-entry program edits text. A field is a run of
// at least two '_' (text) or two '#' (numeric: digits and "." anywhere, "-" in its first cell)
// that no letter or digit touches on either side.
#pragma once

#include <string_view>
#include <vector>

#include "findings.h"
#include "image.h"
#include "options.h"

namespace qorscreen {

// The fewest marks that make a field: a lone '_' or '#' is text ("Customer #", "snake_case").
inline constexpr int kShortestField = 2;

struct Field {
  int row = 0;     // 1-25
  int column = 0;  // the first cell, 1-80
  int width = 0;   // cells; column + width - 1 is at most 80
  bool numeric = false;
  bool operator==(const Field&) const = default;
};

// The fields of one row, read as screen cells (code page 437 bytes, one cell each), in the order
// of their columns. What is not taken as drawn is said to findings under file and row: a run of
// marks that a letter or digit touches (not a field), fields that touch, a field that runs past
// column 80 (cut there) or lies past it, and a field after a control byte, which PRINT acts on,
// so the field would not be where it is drawn (left out).
std::vector<Field> FieldsOfRow(std::string_view cells, int row, std::string_view file,
                               Findings& findings);

// The fields of the image's first 25 rows in reading order (--utf8 rows read as their code page
// 437 text).
std::vector<Field> FindFields(const Image& image, const Options& options, Findings& findings);

}  // namespace qorscreen
