#include "screen.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "fault.h"

namespace console {

namespace {

void Check(bool ok) {
  if (!ok) throw Fault(Fault::Kind::kOutOfRange);
}

bool InRange(const std::optional<int>& v, int lo, int hi) {
  return !v || (*v >= lo && *v <= hi);
}

}  // namespace

Attr MakeAttr(int fg, int bg) {
  const int blink = fg >= 16 ? 0x80 : 0;
  return static_cast<Attr>(blink | ((bg & 7) << 4) | (fg & 15));
}

Screen::Screen() {
  for (std::size_t r = 0; r < slotOf_.size(); ++r) slotOf_[r] = static_cast<std::uint8_t>(r);
  for (auto& row : cells_) row.fill(Cell{});
}

void Screen::SetStart(int row, int col) {
  cursor_.row = row < 1 ? 1 : row > kRows ? kRows : row;
  cursor_.col = col < 1 ? 1 : col > kCols ? kCols : col;
  scrollPending_ = cursor_.row == kRows;
}

void Screen::ApplyPendingScroll() {
  if (!scrollPending_) return;
  scrollPending_ = false;
  Scroll();
  cursor_.row = kScrollRows;
}

void Screen::SetColors(int fg, int bg) {
  Check(fg >= 0 && fg <= 31 && bg >= 0 && bg <= 15);
  fg_ = fg;
  bg_ = bg;
  attr_ = MakeAttr(fg, bg);
}

void Screen::Clear() {
  scrollPending_ = false;  // the whole screen goes blank: a scroll first would show nothing
  advance_ = false;
  for (std::size_t slot = 0; slot < blank_.size(); ++slot) MarkBlank(slot);
  anyText_ = false;
  lastRowWritten_ = 0;
  cursor_.row = 1;
  cursor_.col = 1;
  if (sink_) sink_->Clear(attr_);
}

void Screen::Fill(std::size_t slot) {
  // Four cells at a time: a fill cell by cell is a store for each, as the compiler leaves it.
  static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell> && kCols % 4 == 0);
  std::uint16_t one = 0;
  std::memcpy(&one, &blankCell_[slot], sizeof one);
  const std::uint64_t four = one * 0x0001000100010001ull;
  for (std::size_t col = 0; col < kCols; col += 4)
    std::memcpy(static_cast<void*>(&cells_[slot][col]), &four, sizeof four);
  known_[slot].fill(true);
  blank_[slot] = false;
}

void Screen::ClearAbove25() {
  // As Clear, but row 25 keeps its cells: its slot is left as it is. The sink is told of a
  // clear, then given row 25 back cell by cell, which is all a sink knows how to show.
  const std::size_t last = Slot(kRows);
  const bool lastWritten = lastRowWritten_ == kRows;
  const bool lastBlank = blank_[last];
  const Cell lastBlankCell = blankCell_[last];
  Clear();
  blank_[last] = lastBlank;
  blankCell_[last] = lastBlankCell;
  if (lastWritten) lastRowWritten_ = kRows;
  // A row marked blank holds no text, and shows nothing a clear does not when in this attr.
  if (lastBlank && (!sink_ || lastBlankCell == Cell{' ', attr_})) return;
  for (int col = 1; col <= kCols; ++col) {
    const Cell& cell = At(kRows, col);
    anyText_ = anyText_ || cell.ch != ' ';
    if (sink_ && cell != Cell{' ', attr_}) sink_->PutCell(kRows, col, cell);
  }
}

void Screen::Place(std::optional<int> row, std::optional<int> col, std::optional<int> visible,
                   std::optional<int> first, std::optional<int> last) {
  Check(InRange(row, 1, kRows) && InRange(col, 1, kCols) && InRange(visible, 0, 1) &&
        InRange(first, 0, 31) && InRange(last, 0, 31) && (first || !last));
  ApplyPendingScroll();
  advance_ = false;
  if (row) cursor_.row = *row;
  if (col) cursor_.col = *col;
  if (visible) cursor_.visible = *visible != 0;
  if (first) {
    cursor_.first = *first;
    cursor_.last = last ? *last : *first;
  }
}

void Screen::Scroll() {
  // Row 1's slot becomes row 24's, blanked.
  std::rotate(slotOf_.begin(), slotOf_.begin() + 1, slotOf_.begin() + kScrollRows);
  MarkBlank(Slot(kScrollRows));
  // What was written on rows 2 to 24 is one row higher now; row 25 does not scroll.
  if (lastRowWritten_ >= 1 && lastRowWritten_ <= kScrollRows) --lastRowWritten_;
  if (sink_) sink_->ScrollUp(attr_);
}

void Screen::LineEnd() {
  ApplyPendingScroll();
  advance_ = false;
  cursor_.col = 1;
  if (cursor_.row >= kScrollRows) {
    Scroll();
    cursor_.row = kScrollRows;
  } else {
    ++cursor_.row;
  }
}

void Screen::Put(std::uint8_t ch) {
  if (advance_) {
    advance_ = false;
    ++cursor_.col;
  }
  if (cursor_.col > kCols) LineEnd();
  const std::size_t slot = Slot(cursor_.row);
  Unmark(slot);
  Cell& cell = cells_[slot][cursor_.col - 1];
  cell = Cell{ch, attr_};
  if (ch != ' ') anyText_ = true;
  if (cursor_.row > lastRowWritten_) lastRowWritten_ = cursor_.row;
  known_[slot][cursor_.col - 1] = true;
  if (sink_) sink_->PutCell(cursor_.row, cursor_.col, cell);
  ++cursor_.col;
}

void Screen::PutBlanks(int n) {
  if (n <= 0) return;
  // A sink that sees each cell sees each blank; Put makes the step an advance owes.
  if ((sink_ && sink_->WantsEachBlank()) || advance_) {
    while (n-- > 0) Put(' ');
    return;
  }
  const std::size_t slot = Slot(cursor_.row), from = static_cast<std::size_t>(cursor_.col - 1);
  Unmark(slot);
  std::fill_n(cells_[slot].begin() + from, n, Cell{' ', attr_});
  std::fill_n(known_[slot].begin() + from, n, true);
  if (cursor_.row > lastRowWritten_) lastRowWritten_ = cursor_.row;
  cursor_.col += n;
}

void Screen::Write(std::string_view text) {
  Paint(text, false);
}

void Screen::Print(std::string_view text) {
  Paint(text, true);
}

void Screen::PrintEach(std::string_view bytes) {
  // A string of one character always fits where PRINT stands: nothing moves on before it.
  for (char ch : bytes) {
    ApplyPendingScroll();
    const auto code = static_cast<std::uint8_t>(ch);
    if (PrintActsOn(code)) {
      Act(code);
    } else {
      PrintPut(code);
    }
  }
}

void Screen::Paint(std::string_view text, bool printing) {
  if (text.empty()) return;
  ApplyPendingScroll();
  // PRINT counts the column-81 state as column 80, and keeps to row 25, which does not scroll.
  const int left = kCols - (printing ? std::min(cursor_.col, kCols) : cursor_.col) + 1;
  const bool moves = !printing || cursor_.row != kRows;
  if (static_cast<int>(text.size()) > left && cursor_.col != 1 && moves) LineEnd();
  for (char ch : text) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (!printing) {
      Put(code);
    } else if (PrintActsOn(code)) {
      Act(code);
    } else {
      PrintPut(code);
    }
  }
}

void Screen::PrintPut(std::uint8_t ch) {
  // On row 25 a character after column 80 takes column 80's place.
  if (cursor_.col > kCols && cursor_.row == kRows) cursor_.col = kCols;
  Put(ch);
}

// As PC-BASIC does it: the column-81 state is column 80 with a step to come, which the next
// character, a tab or a move to the right takes first. A move to the right from there goes on to
// column 1 of the next row and still owes the step (advance_), which the next character or tab
// blank takes before it is put, and which another move to the right takes instead of its own.
void Screen::Act(std::uint8_t code) {
  constexpr int kTabStop = 8;
  const bool after80 = cursor_.col > kCols;
  const bool advance = std::exchange(advance_, false);
  if (advance && (code == 7 || code == 9)) advance_ = true;  // kept for what is put next
  switch (code) {
    case 7:
      if (sink_) sink_->Ring();
      return;
    case 9: {  // blanks up to the next tab stop; after column 80, one
      if (after80) return PrintPut(' ');
      const int stop = (cursor_.col - 1) / kTabStop * kTabStop + kTabStop + 1;
      return PutBlanks(std::min(stop, kCols + 1) - cursor_.col);
    }
    case 10:
    case 13:
      return LineEnd();
    case 11:
      cursor_.row = 1;
      cursor_.col = 1;
      return;
    case 12:  // rows 1 to 24 blank, row 25 kept; the cursor home
      return ClearAbove25();
    case 28:  // right; from the last column onto the next row, except on rows 24 and 25
      if (advance) {
        ++cursor_.col;
        return;
      }
      if (cursor_.col < kCols) {
        ++cursor_.col;
        return;
      }
      if (cursor_.row >= kScrollRows) return;
      ++cursor_.row;
      cursor_.col = 1;
      advance_ = after80;
      return;
    case 29:  // left, onto the end of the row above from the first column, except on row 25
      if (after80) {
        cursor_.col = kCols - 1;
      } else if (cursor_.col > 1) {
        --cursor_.col;
      } else if (cursor_.row > 1 && cursor_.row < kRows) {
        --cursor_.row;
        cursor_.col = kCols;
      }
      return;
    case 30:
      if (cursor_.row > 1) --cursor_.row;
      return;
    case 31:  // down, within the rows that scroll: row 25 goes up to 24
      cursor_.row = cursor_.row < kScrollRows ? cursor_.row + 1 : kScrollRows;
      return;
    default:
      return;
  }
}

void Screen::TabTo(int n) {
  ApplyPendingScroll();
  advance_ = false;
  const int target = n < 1 ? 1 : (n - 1) % kCols + 1;
  if (cursor_.col > target) LineEnd();
  while (cursor_.col < target) Put(' ');
}

void Screen::ShowCursorAtEnd(int first, int last) {
  cursor_.visible = true;
  cursor_.first = first;
  cursor_.last = last;
}

}  // namespace console
