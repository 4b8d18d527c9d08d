// Screens written as text: each cell a character and a key letter that names its colours in a
// legend. "{k:text}" draws text in legend entry k; text outside braces uses entry '0'.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pty_term.h"

namespace testing_pty {

using Legend = std::map<char, Colors>;

struct PictureCell {
  char32_t ch;
  char key;  // the legend entry of the cell's colours; '?' for colours the legend lacks
  bool operator==(const PictureCell&) const = default;
};
using PictureRow = std::vector<PictureCell>;

// The cells of one row written with legend markers. "{" opens an entry only when a key of the
// legend and ":" follow it, and only outside an entry; inside one, "}" closes it. Any other brace
// is a character of the row.
PictureRow ParseRow(std::string_view text, const Legend& legend);
// A row in normal form: runs of one key merged into one "{k:...}", entry '0' without braces.
std::string DrawRow(const PictureRow& row);

// An expected screen written as text: 25 rows, each between two bars and exactly 80 cells wide.
// Rows shorter than 80 cells are an error in the expectation.
std::string RenderScreen(const PtyTerm& term, const Legend& legend);
// The same picture in normal form (runs of one colour merged), for comparing with RenderScreen.
std::string NormalForm(std::string_view expected, const Legend& legend);
// Expectation rows from 25 row texts without bars; each is padded with filler to 80 cells.
std::string Rows(const std::vector<std::string>& rows, const Legend& legend, char filler = ' ');

}  // namespace testing_pty
