// A colour layer written out in the layer's text form: the grid of keys, one line per row, then
// the legend of each key's colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "colour_layer.h"

namespace qorscreen {

// How many pairs of colours a layer can name: its keys.
std::size_t LayerKeys();

// The layer's lines, without line ends: a grid line for each row up to the last one with a cell
// in other than the default colours, each cell's key (a blank for the default colours, trailing
// blanks left out), then "legend" and a line "KEY FOREGROUND BACKGROUND" for each key in the
// order the grid first has it, and "default F B". None when the cells hold more pairs of colours
// than LayerKeys(). A grid line that holds a key reaches at least widths[r] cells, the width of the
// drawing's row r, as the layer's reader asks of it (blanks typed at its end).
std::optional<std::vector<std::string>> LayerLines(const ColourLayer& layer,
                                                   const std::vector<int>& widths = {});

}  // namespace qorscreen
