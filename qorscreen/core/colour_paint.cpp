/*
 * Runs each row of a coloured drawing through the planner and paints the resulting steps on a
 * private screen model, so the result can be compared with what was drawn. Rows come first, in
 * order, because the planner carries the colours in force from one to the next; the end step then
 * restores the starting colours and compares the cells. A flag shared by the warnings suppresses
 * that comparison once something has been reported.
 */
#include "colour_paint.h"

namespace qorscreen {

namespace {

// The COLOR numbers that paint an attribute: foreground 16 to 31 where it blinks.
Colours ColoursOf(console::Attr attr) {
  // Attribute 0x9E gives 30 on 1: 14 plus 16 for the blink bit, and background 9 cut to its low
  // three bits.
  return {.foreground = (attr & 15) + ((attr & 0x80) != 0 ? 16 : 0), .background = (attr >> 4) & 7};
}

Colours PaintedColours(Colours colours) {
  return ColoursOf(PaintedAttr(colours));
}

// The remainder drops blink, so 20 on 4 counts as hidden. Background 12 is painted as 4, so 4 on
// 12 does too.
bool Hidden(Colours colours) {
  const Colours painted = PaintedColours(colours);
  return painted.foreground % 16 == painted.background;
}

}  // namespace

bool ShowsInk(std::uint8_t ch) {
  return ch != ' ' && ch != 0 && ch != 0xFF;
}

// The layer and the name are held by reference, so both must outlive this object.
ColourPaint::ColourPaint(const DrawnColours& colours, std::string_view image)
    : colours_(colours), image_(image), rows_(colours.layer, colours.screen) {
  screen_.SetColors(colours.screen.foreground, colours.screen.background);
  screen_.Clear();
  for (auto& row : drawn_) row.fill(' ');
}

void ColourPaint::Warn(Warning warning, Findings& findings) {
  said_ = true;
  findings.Warn(warning);
}

ColourPaint::RowPaint ColourPaint::Row(int row, std::string_view text, Findings& findings) {
  RowPaint paint;
  const auto r = static_cast<std::size_t>(row - 1);
  const int keyed = colours_.keyed[r];
  // With 10 keyed cells and a drawn width of 12, the fault is at column 11. The row is still
  // painted after a fault.
  if (const int width = DrawnWidth(text); keyed > 0 && width > keyed && keyed < kCols)
    paint.fault =
        Failure(kSubscriptOutOfRange, colours_.name)
            .AtRow(row)
            .AtColumn(keyed + 1)
            .WithDetail("the grid line ends at column " + std::to_string(keyed) +
                        ", the drawing's row at column " + std::to_string(std::min(width, kCols)) +
                        ": each of its cells takes a key, a blank for the default");
  const std::vector<int> columns = CellColumns(text);
  // A tab at column 3 fills cells 3 to 8 with blanks. Text past the last column is not recorded.
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int c = columns[i]; c < columns[i + 1] && c <= kCols; ++c)
      drawn_[r][static_cast<std::size_t>(c - 1)] =
          text[i] == '\t' ? ' ' : static_cast<std::uint8_t>(text[i]);
  // Must follow the loop above, since the hidden text check reads the row's characters from
  // drawn_.
  LayerWarnings(row, findings);
  paint.steps = rows_.Row(row, text);
  PaintSteps(paint.steps, screen_);
  return paint;
}

// The runs of cells in a bright background, and of text hidden in its background's colour, each
// a run of cells in the same colours.
void ColourPaint::LayerWarnings(int row, Findings& findings) {
  const auto r = static_cast<std::size_t>(row - 1);
  const auto& cells = colours_.layer.cells[r];
  const auto run = [&](WarningKind kind, auto&& applies, auto&& extends) {
    std::optional<Warning> open;
    for (int c = 1; c <= kCols; ++c) {
      const Colours colours = cells[static_cast<std::size_t>(c - 1)];
      // Emptying open here lets this same cell start the next run below.
      if (open && !(colours == open->colours)) Warn(*std::exchange(open, std::nullopt), findings);
      if (open && extends(c)) open->toColumn = c;
      if (!open && applies(c, colours))
        open = Warning{.file = colours_.name,
                       .row = row,
                       .column = c,
                       .kind = kind,
                       .colours = colours,
                       .painted = PaintedColours(colours),
                       .toColumn = c};
    }
    if (open) Warn(*open, findings);
  };
  run(
      WarningKind::kBrightBackground, [](int, Colours colours) { return colours.background > 7; },
      [](int) { return true; });
  const auto ink = [&](int c) { return ShowsInk(drawn_[r][static_cast<std::size_t>(c - 1)]); };
  // Blanks in the same colours neither end a run nor lengthen it, so two hidden words give one
  // warning that ends at the last inked cell.
  run(
      WarningKind::kHiddenText, [&](int c, Colours colours) { return ink(c) && Hidden(colours); },
      ink);
}

std::vector<PaintStep> ColourPaint::End(bool paintSaid, Findings& findings) {
  std::vector<PaintStep> steps = rows_.End();
  PaintSteps(steps, screen_);
  // The restoring steps are returned even when the comparison is skipped.
  if (said_ || paintSaid) return steps;
  for (int row = 1; row <= kRows; ++row) {
    const auto r = static_cast<std::size_t>(row - 1);
    for (int c = 1; c <= kCols; ++c) {
      const auto at = static_cast<std::size_t>(c - 1);
      const console::Cell& cell = screen_.At(row, c);
      const Colours wanted = colours_.layer.cells[r][at];
      if (cell.ch != drawn_[r][at]) {
        Warn({.file = image_, .row = row, .column = c, .kind = WarningKind::kCellOtherwise},
             findings);
        return steps;
      }
      if (cell.attr != PaintedAttr(wanted)) {
        Warn({.file = colours_.name,
              .row = row,
              .column = c,
              .kind = WarningKind::kColoursOtherwise,
              .colours = wanted,
              .painted = ColoursOf(cell.attr)},
             findings);
        return steps;
      }
    }
  }
  return steps;
}

}  // namespace qorscreen
