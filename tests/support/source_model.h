// The generated source run on the console's screen model: a reader of the LOCATE and PRINT lines
// of its own (line numbers, TAB( k), string literals and CHR$(n) items), so a test can compare
// what two sources paint without a BASIC. The model paints as PC-BASIC does (a BASIC test holds
// it against PC-BASIC).
#pragma once

#include <string>
#include <vector>

#include "screen.h"

// Runs the lines (without line ends) on a screen cleared first, as a BASIC's CLS leaves it.
// Throws std::invalid_argument for a line that is not of the generated forms.
console::Screen PaintedByModel(const std::vector<std::string>& lines);

// The screen's 25 rows of 80 bytes.
std::vector<std::string> RowsOf(const console::Screen& screen);
