// A screen read back, made into a drawing: the text of its rows and the colour layer of its cells.
#pragma once

#include <string>
#include <vector>

#include "colour_layer.h"
#include "imported_screen.h"

namespace qorscreen {

struct ScreenDrawing {
  // The drawing's lines: row r's characters without trailing blanks, up to the last row that
  // holds a character other than a blank; code page 437 bytes, or UTF-8 where asked.
  std::vector<std::string> rows;
  // Every cell's colours; coloured when any of them is other than the default 7 on 0.
  ColourLayer layer;
  bool coloured = false;
  // The cells whose character a drawing cannot hold, each drawn as a blank, at its row and column.
  std::vector<ImportNote> notes;
};

// Whether a drawing can hold the character: not one that ends its line (CR, LF), its data (Ctrl-Z)
// or is dropped from it (NUL), nor one that PRINT acts on instead of showing it (the bell, tab,
// home, form feed and the cursor moves), so that the drawing converts back to the same cell.
bool DrawingHolds(std::uint8_t ch);

ScreenDrawing DrawingOf(const ImportedScreen& screen, bool utf8);

}  // namespace qorscreen
