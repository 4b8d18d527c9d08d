/*
 * Replays the generated program's PRINT pieces on a simulated screen and warns where a byte would
 * land elsewhere than drawn. Row, called for each row, keeps the expected text in drawn_, prints
 * the pieces on screen_ and compares the events that recorder_ gathers with the expected cells.
 * The screen carries over from row to row, so a later row can scroll or overwrite an earlier one.
 * End therefore belongs after the last Row: it compares the finished screen with drawn_, but only
 * if said_ shows no warning so far.
 */
#include "paint_check.h"

#include <cstddef>
#include <cstdint>

namespace qorscreen {

namespace {

// What PRINT does with a control byte instead of showing its symbol.
std::string ActText(std::uint8_t code) {
  const char* act = "";
  switch (code) {
    case 7:
      act = "bell (byte 7) rings";
      break;
    case 9:
      act = "tab (byte 9) moves the cursor to the next tab stop";
      break;
    case 10:
      act = "line feed (byte 10) ends the line";
      break;
    case 11:
      act = "byte 11 moves the cursor home";
      break;
    case 12:
      act = "form feed (byte 12) clears the screen";
      break;
    case 13:
      act = "carriage return (byte 13) ends the line";
      break;
    case 28:
      act = "byte 28 moves the cursor right";
      break;
    case 29:
      act = "byte 29 moves the cursor left";
      break;
    case 30:
      act = "byte 30 moves the cursor up";
      break;
    case 31:
      act = "byte 31 moves the cursor down";
      break;
    default:
      act = "a control byte acts";
      break;
  }
  return std::string(act) + " instead of showing a character";
}

constexpr const char* kScrolls = "scrolls the screen up one row";

// Why the byte drawn at row, column lands at landRow, landCol instead.
std::string DisplacedText(int row, int column, int landRow, int landCol, bool scrolled) {
  if (scrolled)
    return column > kCols ? std::string("text past column 80 wraps and ") + kScrolls
                          : std::string("text running past column 80 moves to a new row and ") +
                                kScrolls;
  if (column > kCols && landRow != row)
    return "text past column 80 wraps onto row " + std::to_string(landRow);
  // For a column past 80, landRow equals row here, as the test above took the others: column 81 of
  // row 25 landing at column 80 ends here.
  if (column > kCols && row == kRows && landCol == kCols)
    return "text past column 80 is painted over column 80: PRINT does not leave row 25";
  if (column > kCols) return "text past column 80 is painted at column " +
                             std::to_string(landCol) + " instead";
  // The column is at most 80 from here on, so landing in column 1 of another row means the text
  // moved down before it was printed.
  if (landRow != row && landCol == 1)
    return "text running past column 80 moves to row " + std::to_string(landRow) + " as a whole";
  return "this text is painted at row " + std::to_string(landRow) + ", column " +
         std::to_string(landCol) + " instead";
}

}  // namespace

PaintCheck::PaintCheck() {
  screen_.Clear();
  screen_.SetSink(&recorder_);
}

void PaintCheck::Row(const RowSource& source, std::vector<Warning>& warnings) {
  const int row = source.row;
  const auto warn = [&](int column, std::string text) {
    warnings.push_back({.row = row, .column = column, .text = std::move(text)});
    said_ = true;
  };
  std::string& drawn = drawn_[static_cast<std::size_t>(row - 1)];
  // Rows count from 1. A tab of 5 gives four blanks, so the first piece is expected at column 5; a
  // tab of 0 gives none.
  drawn.assign(source.tab > 0 ? static_cast<std::size_t>(source.tab - 1) : 0, ' ');
  for (const PrintPiece& piece : source.pieces) drawn += piece.text;

  screen_.Place(row, 1, {}, {}, {});
  if (source.tab > 0) screen_.TabTo(source.tab);
  bool explained = false;  // a control byte has moved what follows it in the row
  bool displaced = false;  // the first byte out of its cell is said
  bool scrollSaid = false;
  for (const PrintPiece& piece : source.pieces) {
    // Emptied for each piece, so that events from placing, tabbing or an earlier piece are not
    // counted as this one's.
    recorder_.events.clear();
    screen_.Print(piece.text);
    const auto first = static_cast<std::uint8_t>(piece.text[0]);
    if (piece.chr && console::PrintActsOn(first)) {
      bool scrolled = false;
      for (const Event& e : recorder_.events) scrolled = scrolled || e.kind == Event::kScroll;
      warn(piece.column, scrolled ? ActText(first) + ", and " + kScrolls : ActText(first));
      // Later bytes out of place in this row now raise no displacement warning, since the control
      // byte accounts for them; a scroll not yet told still does.
      explained = true;
      scrollSaid = scrollSaid || scrolled;
      continue;
    }
    // Every other byte is one cell, in order.
    int column = piece.column;
    bool scrolled = false;
    for (const Event& e : recorder_.events) {
      if (e.kind != Event::kPut) {
        scrolled = scrolled || e.kind == Event::kScroll;
        continue;
      }
      const bool inPlace = e.row == row && e.col == column;
      if (!inPlace && !explained && !displaced) {
        displaced = true;
        scrollSaid = scrollSaid || scrolled;
        warn(column, DisplacedText(row, column, e.row, e.col, scrolled));
      } else if (scrolled && !scrollSaid) {
        scrollSaid = true;
        warn(column, std::string("printing this ") + kScrolls);
      }
      // A scroll is charged to the next byte put: after put, scroll, put, only the second byte
      // sees the flag.
      scrolled = false;
      ++column;
    }
  }
}

void PaintCheck::End(std::vector<Warning>& warnings) {
  // One warning anywhere is enough to skip this, as the cells it disturbed would differ here too.
  if (said_) return;
  for (int r = 1; r <= kRows; ++r) {
    const std::string& drawn = drawn_[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= kCols; ++c) {
      const auto at = static_cast<std::size_t>(c - 1);
      const char expected = at < drawn.size() ? drawn[at] : ' ';
      // Past the end of the drawn text a blank is expected. The cast matters where char is signed:
      // byte 219 would otherwise compare as -37.
      if (screen_.At(r, c).ch == static_cast<std::uint8_t>(expected)) continue;
      warnings.push_back({.row = r, .column = c, .text = "the BASIC paints this cell otherwise"});
      said_ = true;
      return;
    }
  }
}

}  // namespace qorscreen
