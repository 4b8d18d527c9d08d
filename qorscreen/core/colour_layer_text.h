// A drawing's colour layer as text: a grid of keys, one character per cell and one line per row,
// up to a line that reads "legend"; then the legend, one "KEY FOREGROUND BACKGROUND" per line,
// which gives each key the colours that COLOR takes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "colour_layer.h"
#include "errors.h"

namespace qorscreen {

// A colour layer that goes with a drawing, with what the conversion holds it to.
struct DrawnColours {
  // The layer's name, as the messages write it.
  std::string name{};
  ColourLayer layer{};
  // The cells that each grid line gives a key, blanks typed at its end included; 0 for a line
  // that holds no key but blanks, or none at all. A drawing's row wider than a line that is not
  // 0 is an error at the line's first missing column. A layer made in code leaves them 0.
  std::array<int, kRows> keyed{};
  // The colours the screen holds before the paint, where nothing is painted, and that are in
  // force when it starts: 7 on 0 as a BASIC starts, or those a program has cleared it in.
  Colours screen{};
};

struct ColourLayerRead {
  DrawnColours colours{};
  // Every fault, in the file's order, each at its line and column in the file named: the first
  // is the failure; none when the layer is good.
  std::vector<Failure> faults{};
};

// Reads the layer's text, which the messages call name. CR LF and LF end a line.
ColourLayerRead ParseColourLayer(std::string_view text, std::string name);

// The columns of a drawing's row as an editor shows it: where each byte of text begins, counted
// from 1, a tab moving on to the next tab stop (every 8 columns); the last entry is the column
// after the text.
std::vector<int> CellColumns(std::string_view text);

// The cell after the last character of the drawing's row without its trailing blanks, as
// CellColumns counts them, less one: the width the grid line must cover.
int DrawnWidth(std::string_view text);

}  // namespace qorscreen
