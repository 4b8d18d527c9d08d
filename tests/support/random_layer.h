// Random colour layers over a drawing, and fields put into its rows: what a round trip through
// the generated source must give back.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "colour_layer.h"

// Every foreground (16-31 blinking) with every background COLOR paints as asked (0-7); one draw in
// `oddEvery` a bright background (8-15) or text in its own background's colour, which the
// conversion warns of.
inline qorscreen::Colours RandomColours(std::mt19937& random, unsigned oddEvery = 16) {
  if (random() % oddEvery == 0) {
    const int background = static_cast<int>(random() % 16);
    return {.foreground = random() % 2 == 0 ? background : static_cast<int>(random() % 32),
            .background = random() % 2 == 0 ? background : 8 + background % 8};
  }
  for (;;) {
    const qorscreen::Colours colours{.foreground = static_cast<int>(random() % 32),
                                     .background = static_cast<int>(random() % 8)};
    if (colours.foreground % 16 != colours.background) return colours;
  }
}

// A layer of runs of one pair of colours, single cells, whole rows (row 25 and column 80 among
// them) and coloured cells past a row's text, over a fallback that is 7 on 0 most of the time.
inline qorscreen::ColourLayer RandomLayer(std::mt19937& random) {
  qorscreen::ColourLayer layer;
  if (random() % 4 == 0) layer.fallback = RandomColours(random, 1000);
  for (auto& row : layer.cells) row.fill(layer.fallback);
  const int pieces = static_cast<int>(random() % 40);
  for (int p = 0; p < pieces; ++p) {
    const qorscreen::Colours colours = RandomColours(random);
    const std::size_t row = random() % 3 == 0 ? 24 - random() % 2 : random() % 25;
    const unsigned what = random() % 4;
    std::size_t from = random() % 80;
    std::size_t length = what == 0 ? 1 : 1 + random() % 20;
    if (what == 1) from = 80 - length;  // a run that ends in column 80
    if (what == 2) from = 0, length = 80;
    for (std::size_t c = from; c < from + length && c < 80; ++c) layer.cells[row][c] = colours;
  }
  return layer;
}

// Puts a few fields into the drawing's rows: runs of '_' or '#' with blanks on both sides, the
// row padded with blanks to reach them; a field may end in column 80.
inline void PutFields(std::vector<std::string>& rows, std::mt19937& random) {
  if (rows.empty()) rows.emplace_back();
  const int fields = 1 + static_cast<int>(random() % 4);
  for (int f = 0; f < fields; ++f) {
    std::string& row = rows[random() % rows.size()];
    const std::size_t width = 2 + random() % 12;
    const std::size_t from = random() % 2 == 0 ? 80 - width : random() % (80 - width);
    if (row.size() < from + width) row.resize(from + width, ' ');
    row.replace(from, width, std::string(width, random() % 3 == 0 ? '#' : '_'));
    if (from > 0) row[from - 1] = ' ';
    if (from + width < row.size()) row[from + width] = ' ';
    row.erase(row.find_last_not_of(' ') + 1);
  }
}
