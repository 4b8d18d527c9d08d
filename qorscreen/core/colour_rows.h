// What paints a drawing in the colours of its layer: for each row, LOCATE, COLOR where the
// attribute changes along what PRINT paints, and PRINT of the cells between. The colours in
// force when the source starts are those the screen holds where nothing is painted: 7 on 0, as a
// BASIC starts, unless a program has cleared the screen in others; the source gives them back at
// its end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_layer.h"
#include "errors.h"
#include "row_source.h"
#include "screen.h"
#include "statements.h"

namespace qorscreen {

// The colours that the screen holds where nothing is painted, and that are in force at the start,
// as a BASIC starts.
inline constexpr Colours kScreenColours{};

// One statement that paints: LOCATE row,column; COLOR foreground,background; or PRINT of text
// (with TAB to print.tab first when it is not 0), ending in ";".
struct PaintStep {
  enum class Kind { kLocate, kColour, kPrint };
  Kind kind = Kind::kPrint;
  int row = 0, column = 1;  // kLocate
  Colours colours{};        // kColour
  RowSource print{};        // kPrint
  bool operator==(const PaintStep&) const = default;
};

// "COLOR f,b".
std::string ColourStatement(Colours colours);
// "LOCATE  r,c".
std::string LocateStatement(int row, int column);

// The attribute that COLOR paints for the colours (background 8 to 15 as 0 to 7).
console::Attr PaintedAttr(Colours colours);

// Plans the rows one after the other, keeping the colours in force between them.
class ColourRows {
 public:
  // screen: the colours the screen holds before the paint and that are in force then.
  explicit ColourRows(const ColourLayer& layer, Colours screen = kScreenColours)
      : layer_(layer), screen_(screen), inForce_(screen) {}

  // The steps that paint row `row`, whose text (code page 437, trailing blanks dropped or not)
  // is text: the cells from the first that needs painting (a character other than a blank, or
  // colours other than 7 on 0) to the last, each in its colours. A gap of blanks in 7 on 0 is
  // painted when those are in force and jumped over with LOCATE otherwise; a row whose first
  // painted cell is in 7 on 0, with those in force, begins as a row of the plain source does
  // (LOCATE r,1 and TAB), any other with LOCATE at that cell, so TAB paints no blank in other
  // colours. Nothing for a row with nothing to paint.
  std::vector<PaintStep> Row(int row, std::string_view text);
  // What gives back the screen's colours at the end, when other colours are in force.
  std::vector<PaintStep> End();

  // The COLOR statements planned so far.
  int ColourStatements() const { return colourStatements_; }

 private:
  const ColourLayer& layer_;
  Colours screen_;
  Colours inForce_;
  int colourStatements_ = 0;
};

// The steps of a plain drawing's rows, which paint as their LOCATE and PRINT lines do.
std::vector<PaintStep> StepsOf(const std::vector<RowSource>& rows);

// Paints the steps on the screen, as the BASIC runs their statements.
void PaintSteps(const std::vector<PaintStep>& steps, console::Screen& screen);

// Appends the steps' statements to lines, each on a line of its own (PRINT in as many as the
// options' line length needs). The error when a line cannot be made (5 or 6); lines then hold
// only what came before the steps.
std::optional<ErrorCode> AppendSteps(const std::vector<PaintStep>& steps, SourceLines& source,
                                     std::vector<std::string>& lines);

}  // namespace qorscreen
