#include "paint_check.h"

#include <cstddef>
#include <cstdint>

namespace qorscreen {

namespace {

// Why the byte drawn at row, column lands at landRow, landCol instead.
Warning Displaced(int row, int column, int landRow, int landCol, bool scrolled) {
  Warning w{.row = row, .column = column, .landRow = landRow, .landCol = landCol};
  if (scrolled) {
    w.kind = column > kCols ? WarningKind::kWrapsAndScrolls : WarningKind::kMovesAndScrolls;
  } else if (column > kCols && landRow != row) {
    w.kind = WarningKind::kWrapsOnto;
  } else if (column > kCols && row == kRows && landCol == kCols) {
    w.kind = WarningKind::kOverColumn80;
  } else if (column > kCols) {
    w.kind = WarningKind::kAtColumn;
  } else if (landRow != row && landCol == 1) {
    w.kind = WarningKind::kMovesWhole;
  } else {
    w.kind = WarningKind::kPaintedAt;
  }
  return w;
}

}  // namespace

PaintCheck::PaintCheck(std::string_view file) : file_(file) {}

void PaintCheck::Row(const RowSource& source, Findings& findings) {
  const int row = source.row;
  const auto warn = [&](Warning w) {
    w.file = file_;
    findings.Warn(w);
    said_ = true;
  };
  const std::string& drawn = source.text;
  if (drawing_.empty()) drawing_.reserve(2048);  // a form's rows, at one allocation
  drawn_[static_cast<std::size_t>(row - 1)] = {drawing_.size(), drawn.size()};
  drawing_ += drawn;
  // PRINT acts only on bytes that a CHR$ item stands for.
  bool acts = false;
  for (auto piece = Pieces(source).begin(); piece != Pieces::Iterator() && !acts; ++piece)
    acts = piece->chr && console::PrintActsOn(static_cast<std::uint8_t>(drawn[piece->at]));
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
  for (const PrintPiece& piece : Pieces(source)) {
    const std::string_view text = piece.In(drawn);
    const auto first = static_cast<std::uint8_t>(text[0]);
    if (piece.chr && console::PrintActsOn(first)) {
      bool scrolled = false;
      if (!settled()) {
        recorder_.events.clear();
        screen.Print(text);
        for (const Event& e : recorder_.events) scrolled = scrolled || e.kind == Event::kScroll;
      }
      warn({.row = row,
            .column = piece.Column(),
            .kind = WarningKind::kActs,
            .byte = first,
            .scrolls = scrolled});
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
          warn(Displaced(row, column, e.row, e.col, scrolled));
        } else if (scrolled && !scrollSaid) {
          scrollSaid = true;
          warn({.row = row, .column = column, .kind = WarningKind::kScrolls});
        }
        scrolled = false;
        ++column;
      }
    }
  }
}

void PaintCheck::End(Findings& findings) {
  if (said_ || !screen_) return;
  for (int r = 1; r <= kRows; ++r) {
    const std::string_view drawn = Drawn(r);
    for (int c = 1; c <= kCols; ++c) {
      const auto at = static_cast<std::size_t>(c - 1);
      const char expected = at < drawn.size() ? drawn[at] : ' ';
      if (screen_->At(r, c).ch == static_cast<std::uint8_t>(expected)) continue;
      findings.Warn({.file = file_, .row = r, .column = c, .kind = WarningKind::kCellOtherwise});
      said_ = true;
      return;
    }
  }
}

}  // namespace qorscreen
