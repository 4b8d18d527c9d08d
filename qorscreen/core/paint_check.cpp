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
  if (column > kCols && row == kRows && landCol == kCols)
    return "text past column 80 is painted over column 80: PRINT does not leave row 25";
  if (column > kCols) return "text past column 80 is painted at column " +
                             std::to_string(landCol) + " instead";
  if (landRow != row && landCol == 1)
    return "text running past column 80 moves to row " + std::to_string(landRow) + " as a whole";
  return "this text is painted at row " + std::to_string(landRow) + ", column " +
         std::to_string(landCol) + " instead";
}

}  // namespace

PaintCheck::PaintCheck() = default;

void PaintCheck::Row(const RowSource& source, std::vector<Warning>& warnings) {
  const int row = source.row;
  const auto warn = [&](int column, std::string text) {
    warnings.push_back({.row = row, .column = column, .text = std::move(text)});
    said_ = true;
  };
  const std::string& drawn = source.text;
  if (drawing_.empty()) drawing_.reserve(2048);  // a form's rows, at one allocation
  drawn_[static_cast<std::size_t>(row - 1)] = {drawing_.size(), drawn.size()};
  drawing_ += drawn;
  bool acts = false;
  for (const PrintPiece& piece : source.pieces)
    acts = acts || (piece.chr && console::PrintActsOn(static_cast<std::uint8_t>(drawn[piece.at])));
  // A row within the 80 columns, without a byte that PRINT acts on, lands cell for cell as
  // drawn and scrolls nothing.
  if (!acts && drawn.size() <= static_cast<std::size_t>(kCols) && !screen_) return;
  if (!screen_) {
    // The rows before this one were all simple: painted now, they show just as drawn.
    screen_ = std::make_unique<console::Screen>();
    screen_->Clear();
    for (int r = 1; r < row; ++r) {
      screen_->Place(r, 1, {}, {}, {});
      screen_->Print(Drawn(r));
    }
    screen_->SetSink(&recorder_);
  }
  console::Screen& screen = *screen_;
  screen.Place(row, 1, {}, {}, {});
  if (source.tab > 0) screen.TabTo(source.tab);
  bool explained = false;  // a control byte has moved what follows it in the row
  bool displaced = false;  // the first byte out of its cell is said
  bool scrollSaid = false;
  // Once the row's text has moved and its scroll is said, nothing the rest of it paints can be
  // said any more but its control bytes: it is not painted further (the screen's cells matter
  // only while nothing is said, and each row starts from its own LOCATE).
  const auto settled = [&] { return (displaced || explained) && scrollSaid; };
  for (const PrintPiece& piece : source.pieces) {
    const std::string_view text = source.Text(piece);
    const auto first = static_cast<std::uint8_t>(text[0]);
    if (piece.chr && console::PrintActsOn(first)) {
      bool scrolled = false;
      if (!settled()) {
        recorder_.events.clear();
        screen.Print(text);
        for (const Event& e : recorder_.events) scrolled = scrolled || e.kind == Event::kScroll;
      }
      warn(piece.Column(), scrolled ? ActText(first) + ", and " + kScrolls : ActText(first));
      explained = true;
      scrollSaid = scrollSaid || scrolled;
      continue;
    }
    // Every other byte is one cell, in order. A string longer than the row never fits it, so it
    // paints as its parts of 80 characters do, one after the other.
    int column = piece.Column();
    for (std::size_t at = 0; at < text.size() && !settled(); at += kCols) {
      recorder_.events.clear();
      screen.Print(text.size() > kCols ? text.substr(at, kCols) : text);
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
        scrolled = false;
        ++column;
      }
    }
  }
}

void PaintCheck::End(std::vector<Warning>& warnings) {
  if (said_ || !screen_) return;
  for (int r = 1; r <= kRows; ++r) {
    const std::string_view drawn = Drawn(r);
    for (int c = 1; c <= kCols; ++c) {
      const auto at = static_cast<std::size_t>(c - 1);
      const char expected = at < drawn.size() ? drawn[at] : ' ';
      if (screen_->At(r, c).ch == static_cast<std::uint8_t>(expected)) continue;
      warnings.push_back({.row = r, .column = c, .text = "the BASIC paints this cell otherwise"});
      said_ = true;
      return;
    }
  }
}

}  // namespace qorscreen
