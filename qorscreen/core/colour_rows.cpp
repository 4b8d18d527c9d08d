#include "colour_rows.h"

#include "codes.h"
#include "colour_layer_text.h"

namespace qorscreen {

namespace {

// One cell's worth of the row, or one byte that covers several (a tab): its byte, the column it
// begins in, its colours and whether it must be painted.
struct Unit {
  char byte;
  int column;
  Colours colours;
  bool needs;
};

bool SameAttr(Colours a, Colours b) {
  return PaintedAttr(a) == PaintedAttr(b);
}

}  // namespace

std::string ColourStatement(Colours colours) {
  return "COLOR " + std::to_string(colours.foreground) + ',' + std::to_string(colours.background);
}

std::string LocateStatement(int row, int column) {
  std::string line = BuildLocateLine(row);
  line.resize(line.size() - 1);  // the column, 1, given there
  return line + std::to_string(column);
}

console::Attr PaintedAttr(Colours colours) {
  return console::MakeAttr(colours.foreground, colours.background);
}

std::vector<PaintStep> ColourRows::Row(int row, std::string_view text) {
  const std::string_view trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
  const auto& cells = layer_.cells[static_cast<std::size_t>(row - 1)];
  const auto colourAt = [&](int column) { return cells[static_cast<std::size_t>(column - 1)]; };
  const bool screenColoursInForce = SameAttr(inForce_, screen_);
  std::vector<Unit> units;
  units.reserve(kCols);
  const std::vector<int> columns = CellColumns(trimmed);
  // Past column 80 the text wraps, which a warning says: it keeps the colours before it.
  Colours carried = inForce_;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const int column = columns[i];
    if (column <= kCols) carried = colourAt(column);
    units.push_back(
        {trimmed[i], column, carried, trimmed[i] != ' ' || !SameAttr(carried, screen_)});
  }
  // Blanks in colours past the text, up to the last cell in colours.
  int lastColoured = 0;
  for (int column = columns.back(); column <= kCols; ++column)
    if (!SameAttr(colourAt(column), screen_)) lastColoured = column;
  for (int column = columns.back(); column <= lastColoured; ++column)
    units.push_back({' ', column, colourAt(column), !SameAttr(colourAt(column), screen_)});

  std::size_t first = 0, last = units.size();
  while (first < units.size() && !units[first].needs) ++first;
  while (last > first && !units[last - 1].needs) --last;
  if (first == last) return {};

  std::vector<PaintStep> steps;
  PaintStep print;    // the PRINT being made,
  bool open = false;  // while it is open
  const auto flush = [&] {
    if (open) steps.push_back(std::move(print));
    open = false;
  };
  const auto begin = [&](int tab, std::string text) {
    print = {.print = {.row = row, .tab = tab, .text = std::move(text)}};
    open = true;
  };
  const Unit& start = units[first];
  // The plain row's beginning: its TAB paints the blanks before the text in the colours in force.
  if (SameAttr(start.colours, inForce_) && (screenColoursInForce || start.column > kCols)) {
    steps.push_back({.kind = PaintStep::Kind::kLocate, .row = row, .column = 1});
    begin(start.column > 1 ? start.column : 0,
          std::string(static_cast<std::size_t>(start.column - 1), ' '));
  }
  for (std::size_t i = first; i < last; ++i) {
    const Unit& unit = units[i];
    if (!unit.needs) {
      // A blank in the screen's colours: painted only where that costs no COLOR.
      if (open && SameAttr(inForce_, screen_)) {
        print.print.text += unit.byte;
      } else {
        flush();
      }
      continue;
    }
    if (open && !SameAttr(unit.colours, inForce_)) flush();
    if (!open) {
      // The cursor is where the last PRINT left it unless a gap was jumped over.
      const bool follows = !steps.empty() && steps.back().kind != PaintStep::Kind::kLocate &&
                           i > first && units[i - 1].needs;
      if (!follows)
        steps.push_back({.kind = PaintStep::Kind::kLocate, .row = row, .column = unit.column});
      begin(0, {});
    }
    if (!SameAttr(unit.colours, inForce_)) {
      // COLOR goes between the LOCATE and the PRINT.
      steps.push_back({.kind = PaintStep::Kind::kColour, .colours = unit.colours});
      inForce_ = unit.colours;
      ++colourStatements_;
    }
    print.print.text += unit.byte;
  }
  flush();
  return steps;
}

std::vector<PaintStep> ColourRows::End() {
  if (inForce_ == screen_) return {};
  inForce_ = screen_;
  ++colourStatements_;
  return {{.kind = PaintStep::Kind::kColour, .colours = screen_}};
}

std::vector<PaintStep> StepsOf(const std::vector<RowSource>& rows) {
  std::vector<PaintStep> steps;
  steps.reserve(2 * rows.size());
  for (const RowSource& row : rows) {
    steps.push_back({.kind = PaintStep::Kind::kLocate, .row = row.row, .column = 1});
    steps.push_back({.print = row});
  }
  return steps;
}

void PaintSteps(const std::vector<PaintStep>& steps, console::Screen& screen) {
  for (const PaintStep& step : steps) {
    switch (step.kind) {
      case PaintStep::Kind::kLocate:
        screen.Place(step.row, step.column, {}, {}, {});
        break;
      case PaintStep::Kind::kColour:
        screen.SetColors(step.colours.foreground, step.colours.background);
        break;
      case PaintStep::Kind::kPrint:
        if (step.print.tab > 0) screen.TabTo(step.print.tab);
        for (const PrintPiece& piece : Pieces(step.print)) screen.Print(piece.In(step.print.text));
        break;
    }
  }
}

std::optional<ErrorCode> AppendSteps(const std::vector<PaintStep>& steps, SourceLines& source,
                                     std::vector<std::string>& lines) {
  const std::size_t before = lines.size();
  std::optional<ErrorCode> error;
  for (auto step = steps.begin(); step != steps.end() && !error; ++step) {
    switch (step->kind) {
      case PaintStep::Kind::kLocate:
        error = source.AppendStatement(LocateStatement(step->row, step->column), lines);
        break;
      case PaintStep::Kind::kColour:
        error = source.AppendStatement(ColourStatement(step->colours), lines);
        break;
      case PaintStep::Kind::kPrint:
        error = source.AppendPrint(step->print, lines);
        break;
    }
  }
  if (error) lines.resize(before);  // the steps' lines go out whole or not at all
  return error;
}

}  // namespace qorscreen
