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

// The first place from `from` on whose byte PRINT acts on; text.size() when none is. Every such
// code is below 32, which is looked for eight bytes at a time.
std::size_t FindActing(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (((word - kOnes * 0x20) & ~word & kHighs) != 0) break;
  }
  for (; at < text.size(); ++at)
    if (PrintActsOn(static_cast<std::uint8_t>(text[at]))) return at;
  return at;
}

// The last place of text whose byte is a form feed (12); npos when none is. Looked for eight bytes
// at a time from the end: a row of 32767 tabs has none.
std::size_t FindLastFeed(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  std::size_t end = text.size();
  for (; end >= 8; end -= 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + end - 8, sizeof word);
    word ^= kOnes * '\f';
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  while (end > 0)
    if (text[--end] == '\f') return end;
  return std::string_view::npos;
}

// The first place from `from` on whose byte is not `byte`; text.size() when none is.
std::size_t FindOther(std::string_view text, std::size_t from, char byte) {
  const std::uint64_t same = 0x0101010101010101u * static_cast<unsigned char>(byte);
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (word != same) break;
  }
  while (at < text.size() && text[at] == byte) ++at;
  return at;
}

// Whether a byte of text is not a blank.
bool AnyNonBlank(std::string_view text) {
  for (const char ch : text)
    if (ch != ' ') return true;
  return false;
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
  allKnown_ = true;  // a slot marked blank is known, and one given its cells is filled known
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
  if (!allKnown_) known_[slot].fill(true);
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
  if (!eachCell_) {
    // A sink that reads the model needs no cell of row 25 again, and a row given its cells may
    // hold text: not looked at cell by cell, a form feed costs the same whatever row 25 holds.
    anyText_ = anyText_ || !lastBlank;
    return;
  }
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
  const std::uint8_t top = slotOf_[0];
  std::memmove(slotOf_.data(), slotOf_.data() + 1, kScrollRows - 1);
  slotOf_[kScrollRows - 1] = top;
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
  const Cell cell{ch, attr_};
  // A blank on a row marked blank in the same colours leaves it as it is, marked.
  if (!(ch == ' ' && blank_[slot] && blankCell_[slot] == cell)) {
    Unmark(slot);
    cells_[slot][cursor_.col - 1] = cell;
    if (!allKnown_) known_[slot][cursor_.col - 1] = true;
  }
  if (ch != ' ') anyText_ = true;
  if (cursor_.row > lastRowWritten_) lastRowWritten_ = cursor_.row;
  if (sink_) {
    if (eachCell_) {
      sink_->PutCell(cursor_.row, cursor_.col, cell);
    } else {
      sink_->PutCells(cursor_.row, cursor_.col, 1, false);
    }
  }
  ++cursor_.col;
}

void Screen::PutRun(std::string_view bytes, bool printing) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // What PrintPut and Put do before the first byte of each part, in their order.
    if (printing && cursor_.col > kCols && cursor_.row == kRows) cursor_.col = kCols;
    if (advance_) {
      advance_ = false;
      ++cursor_.col;
    }
    if (cursor_.col > kCols) LineEnd();
    const int row = cursor_.row, col = cursor_.col;
    std::size_t take = std::min(bytes.size() - at, static_cast<std::size_t>(kCols - col + 1));
    // On row 25, which PRINT does not leave, each byte after column 80 takes its place.
    const bool over = printing && row == kRows && col == kCols && bytes.size() - at > 1;
    if (over) take = bytes.size() - at;
    const std::string_view part = bytes.substr(at, take);
    const std::size_t slot = Slot(row);
    const auto from = static_cast<std::size_t>(col - 1);
    // Blanks on a row marked blank in the same colours leave it marked.
    const bool stays = blank_[slot] && blankCell_[slot] == Cell{' ', attr_};
    if (stays && !AnyNonBlank(part)) {
    } else if (over) {
      Unmark(slot);
      cells_[slot][from] = Cell{static_cast<std::uint8_t>(part.back()), attr_};
      if (!allKnown_) known_[slot][from] = true;
      anyText_ = anyText_ || AnyNonBlank(part);
    } else {
      Unmark(slot);
      // The cells and whether one is not a blank, in one pass.
      Cell* cells = cells_[slot].data() + from;
      unsigned differs = 0;
      for (std::size_t i = 0; i < take; ++i) {
        const auto ch = static_cast<std::uint8_t>(part[i]);
        differs |= ch ^ ' ';
        cells[i] = Cell{ch, attr_};
      }
      anyText_ = anyText_ || differs != 0;
      if (!allKnown_)
        std::fill_n(known_[slot].begin() + static_cast<std::ptrdiff_t>(from), take, true);
    }
    if (row > lastRowWritten_) lastRowWritten_ = row;
    if (sink_) sink_->PutCells(row, col, static_cast<int>(take), over);
    cursor_.col = over ? kCols + 1 : col + static_cast<int>(take);
    at += take;
  }
}

void Screen::PrintRun(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t acting = FindActing(text, at);
    if (acting > at) PutRun(text.substr(at, acting - at), true);
    if (acting == text.size()) return;
    Act(static_cast<std::uint8_t>(text[acting]));
    at = acting + 1;
  }
}

bool Screen::BlankAbove25() const {
  for (int row = 1; row <= kScrollRows; ++row) {
    const std::size_t slot = Slot(row);
    if (!blank_[slot] || blankCell_[slot] != Cell{' ', attr_}) return false;
  }
  return true;
}

void Screen::Rights(std::size_t count) {
  while (count > 0) {
    if (!advance_ && cursor_.col < kCols) {
      // Along the row to column 80 in one step.
      const std::size_t m = std::min(count, static_cast<std::size_t>(kCols - cursor_.col));
      cursor_.col += static_cast<int>(m);
      count -= m;
    } else if (!advance_ && cursor_.row >= kScrollRows) {
      return;  // at the end of row 24 or 25 the rest move nothing
    } else {
      Act(28);
      --count;
    }
  }
}

void Screen::Tabs(std::size_t count) {
  constexpr int kTabStop = 8;
  // From the column after 80 of row 24, with nothing but blanks above row 25, a tab puts a blank
  // on column 1 of a row scrolled in and ten more reach the column after 80 again: the screen
  // does not change but for the scroll.
  constexpr std::size_t kCycle = 1 + kCols / kTabStop;
  while (count > 0) {
    if (!advance_ && cursor_.col <= kCols) {
      // The stops up to the column after 80 in one fill of blanks.
      const int base = (cursor_.col - 1) / kTabStop * kTabStop + 1;
      const std::size_t m =
          std::min(count, static_cast<std::size_t>((kCols + 1 - base) / kTabStop));
      PutBlanks(base + static_cast<int>(m) * kTabStop - cursor_.col);
      count -= m;
    } else if (!advance_ && cursor_.row == kRows) {
      // Each a blank over column 80, which PRINT does not leave.
      const std::size_t slot = Slot(kRows);
      if (!blank_[slot] || blankCell_[slot] != Cell{' ', attr_}) {
        Unmark(slot);
        cells_[slot][kCols - 1] = Cell{' ', attr_};
        known_[slot][kCols - 1] = true;
      }
      lastRowWritten_ = kRows;
      if (sink_) sink_->PutCells(kRows, kCols, static_cast<int>(count), count > 1);
      cursor_.col = kCols + 1;
      count = 0;
    } else if (!advance_ && cursor_.row == kScrollRows && count >= 2 * kCycle && BlankAbove25()) {
      const std::size_t cycles = count / kCycle;
      if (sink_)
        for (std::size_t k = 0; k < cycles; ++k) sink_->ScrollUp(attr_);
      if (lastRowWritten_ != kRows) lastRowWritten_ = kScrollRows;
      count -= cycles * kCycle;
    } else {
      Act(9);
      --count;
    }
  }
}

void Screen::PutBlanks(int n) {
  if (n <= 0) return;
  // A sink that sees each cell sees each blank; Put makes the step an advance owes.
  if (eachCell_ || advance_) {
    while (n-- > 0) Put(' ');
    return;
  }
  const std::size_t slot = Slot(cursor_.row), from = static_cast<std::size_t>(cursor_.col - 1);
  // Blanks on a row marked blank in the same colours leave it marked.
  if (!blank_[slot] || blankCell_[slot] != Cell{' ', attr_}) {
    Unmark(slot);
    std::fill_n(cells_[slot].begin() + static_cast<std::ptrdiff_t>(from), n, Cell{' ', attr_});
    if (!allKnown_) std::fill_n(known_[slot].begin() + static_cast<std::ptrdiff_t>(from), n, true);
  }
  if (cursor_.row > lastRowWritten_) lastRowWritten_ = cursor_.row;
  if (sink_) sink_->PutCells(cursor_.row, cursor_.col, n, false);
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
  if (!eachCell_ && !bytes.empty()) {
    ApplyPendingScroll();
    bool skipped = false;
    for (std::size_t at = 0; at < bytes.size();) {
      if (!skipped && cursor_.row != kRows) {
        // Off row 25 the cursor does not come back to it within the run, and a form feed blanks
        // every other row whatever was on it: what comes before the run's last form feed leaves
        // nothing but its bells, and is not painted.
        skipped = true;
        const std::size_t lastFeed = FindLastFeed(bytes);
        if (lastFeed != std::string_view::npos && lastFeed > at) {
          if (sink_) {
            const auto bells =
                std::count(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(lastFeed), '\a');
            for (std::ptrdiff_t k = 0; k < bells; ++k) sink_->Ring();
          }
          at = lastFeed;
        }
      }
      const auto code = static_cast<std::uint8_t>(bytes[at]);
      std::size_t end = at + 1;
      if (!PrintActsOn(code)) {
        end = FindActing(bytes, at);
        PutRun(bytes.substr(at, end - at), true);
      } else if (code == '\t') {
        end = FindOther(bytes, at, '\t');
        Tabs(end - at);
      } else if (code == 28) {
        end = FindOther(bytes, at, '\x1c');
        Rights(end - at);
      } else {
        Act(code);
      }
      at = end;
    }
    return;
  }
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
  if (!eachCell_) return printing ? PrintRun(text) : PutRun(text, false);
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
