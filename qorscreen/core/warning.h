// A warning: the conversion goes on and its output is written, but the BASIC will not paint the
// drawing exactly as drawn at this place. It is a few numbers, worded only when it is said, so a
// drawing with a warning in every cell costs no text for the ones never shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "colour_layer.h"

namespace qorscreen {

enum class WarningKind : std::uint8_t {
  kActs,             // PRINT acts on the control byte `byte` (and scrolls, when `scrolls`)
  kWrapsOnto,        // text past column 80 wraps onto row landRow
  kWrapsAndScrolls,  // text past column 80 wraps and scrolls the screen
  kMovesAndScrolls,  // text running past column 80 moves to a new row and scrolls the screen
  kOverColumn80,     // on row 25, text past column 80 is painted over column 80
  kAtColumn,         // text past column 80 is painted at column landCol
  kMovesWhole,       // text running past column 80 moves to row landRow as a whole
  kPaintedAt,        // the text is painted at row landRow, column landCol
  kScrolls,          // printing this scrolls the screen up one row
  kCellOtherwise,    // the BASIC paints this cell otherwise
  kRowsAfter25,      // rows after the 25th are not converted
  kTextAfterCtrlZ,   // text after this Ctrl-Z byte is not converted
  kUtf8Image,        // a UTF-8 image read without --utf8
  // The colour layer's: from column to toColumn of the row, in the layer's colours.
  kBrightBackground,  // COLOR paints background 8 to 15 as 0 to 7
  kHiddenText,        // text painted in its own background's colour
  kColoursOtherwise,  // the BASIC paints this cell in painted, not in colours
  // --fields: where the marks are not taken as drawn (fields.h)
  kMarksTouchText,      // a run of '_' or '#' that a letter or digit touches is no field
  kFieldsTouch,         // this field begins right after the one before
  kFieldCutAtColumn80,  // the field's marks past column 80 are no part of it
  kFieldPastColumn80,   // a field past column 80 cannot be edited
  kFieldAfterControl,   // a field after a control byte is not where it is drawn
};

struct Warning {
  std::string_view file{};  // the image's name, as the messages write it; owned by the image
  int row = 0;              // image row, from 1
  int column = 0;           // 0: the row as a whole
  WarningKind kind = WarningKind::kCellOtherwise;
  std::uint8_t byte = 0;  // kActs
  bool scrolls = false;   // kActs
  int landRow = 0;        // where the text lands instead
  int landCol = 0;
  Colours colours{};  // the colour warnings': the layer's, and what the BASIC paints
  Colours painted{};
  int toColumn = 0;
};

// What the warning says, without the place: "text past column 80 wraps onto row 4".
std::string WarningText(const Warning& warning);

}  // namespace qorscreen
