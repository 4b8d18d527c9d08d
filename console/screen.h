// The screen model: 80x25 cells of (character, attribute), the position with its column-81 state,
// the colours and the cursor. It holds every rule of the console; a sink mirrors its changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "codes.h"

namespace console {

// A PC text attribute: bit 7 blink, bits 6-4 background 0-7, bits 3-0 foreground 0-15.
using Attr = std::uint8_t;
Attr MakeAttr(int fg, int bg);

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Receives every change of the model as it happens.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void PutCell(int row, int col, Cell cell) = 0;
  // Rows 1-24 moved up one row; row 24 is blank in attr.
  virtual void ScrollUp(Attr attr) = 0;
  // All 25 rows blank in attr.
  virtual void Clear(Attr attr) = 0;
  // The bell, from a printed code 7.
  virtual void Ring() {}
  // Whether PutCell is wanted for each cell written, in order. A sink that says no (one that reads
  // the cells from the model when it needs them) is told of the cells written in runs instead,
  // with PutCells, and not of row 25's cells that a form feed keeps: the model then paints a run
  // of text, a run of tabs or a run of blanks at once rather than cell by cell.
  virtual bool WantsEachCell() const { return true; }
  // n cells written one after the other from row, col on, all within the row; with `over`, n
  // cells written one over the other at row, col (text that PRINT keeps on row 25's last column),
  // the last of them the one that stays.
  virtual void PutCells(int /*row*/, int /*col*/, int /*n*/, bool /*over*/) {}
};

struct CursorState {
  int row = 1;
  int col = 1;  // 1-81: 81 after a character in column 80
  bool visible = false;
  int first = 7;
  int last = 7;
};

// The codes that PRINT acts on instead of showing their symbol: 7 rings the bell, 9 moves to the
// next tab stop (every 8 columns), 10 and 13 end the line, 11 moves the cursor home, 12 clears
// rows 1 to 24 (row 25 keeps its text), and 28 to 31 move the cursor right, left, up and down.
inline bool PrintActsOn(std::uint8_t code) {
  constexpr std::uint32_t kActs = 1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 |
                                  1u << 28 | 1u << 29 | 1u << 30 | 1u << 31;
  return code < 32 && (kActs >> code & 1u) != 0;
}

class Screen {
 public:
  Screen();
  void SetSink(ScreenSink* sink) {
    sink_ = sink;
    eachCell_ = sink && sink->WantsEachCell();
  }

  // Where the operating system left the cursor; row 25 makes the first screen operation scroll.
  void SetStart(int row, int col);

  void SetColors(int fg, int bg);
  void Clear();
  void Place(std::optional<int> row, std::optional<int> col, std::optional<int> visible,
             std::optional<int> first, std::optional<int> last);
  void Write(std::string_view text);
  // What BASIC's PRINT does with one string: Write's rule for a text that does not fit the row,
  // except on row 25, which PRINT never leaves for it (a character after column 80 takes column
  // 80's place there); and the control codes that PrintActsOn names act instead of showing their
  // symbol.
  void Print(std::string_view text);
  // Print of each byte as a string of its own, as PRINT does with a run of one-character items
  // (CHR$(9);CHR$(9);...). A sink that does not want each cell is not told of what a form feed
  // later in the run blanks again (but the bells), which is not painted.
  void PrintEach(std::string_view bytes);
  void LineEnd();
  void TabTo(int n);
  int Column() const { return cursor_.col > kCols ? 1 : cursor_.col; }
  void ShowCursorAtEnd(int first, int last);

  const Cell& At(int row, int col) const {
    const std::size_t slot = Slot(row);
    return blank_[slot] ? blankCell_[slot] : cells_[slot][col - 1];
  }
  // Whether the program has put the cell's contents there (written, cleared or scrolled in);
  // the others still show whatever the screen showed before the program started.
  bool Known(int row, int col) const {
    const std::size_t slot = Slot(row);
    return allKnown_ || blank_[slot] || known_[slot][col - 1];
  }
  // Whether any cell may hold a character other than a blank: false on a fresh or cleared screen
  // until something else is written.
  bool AnyText() const { return anyText_; }
  // The last row a character was written on, where it is now (rows move up as they scroll); 0
  // when none was written since the start or the last clear.
  int LastRowWritten() const { return lastRowWritten_; }
  const CursorState& Cursor() const { return cursor_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

 private:
  void ApplyPendingScroll();
  void Paint(std::string_view text, bool printing);
  void Put(std::uint8_t ch);
  // n blanks from the position on, all within its row.
  void PutBlanks(int n);
  void PrintPut(std::uint8_t ch);
  // Bytes that are put as they are, from the position on, as Put (and with `printing` PrintPut)
  // puts each of them in turn, but a row's part at a time; for a model whose sink takes runs.
  void PutRun(std::string_view bytes, bool printing);
  // Print's characters and the codes it acts on, those that are not put as they are acted on one
  // by one, for a model whose sink takes runs.
  void PrintRun(std::string_view text);
  // count tabs, each a string of its own, a row's stops at a time.
  void Tabs(std::size_t count);
  // count moves to the right (code 28), each a string of its own, a row at a time.
  void Rights(std::size_t count);
  void Act(std::uint8_t code);
  void Scroll();
  // Whether every cell of rows 1 to 24 is a blank in the colours in force.
  bool BlankAbove25() const;
  // A form feed: rows 1 to 24 blank, row 25 as it was, the cursor home.
  void ClearAbove25();

  // The rows' cells are kept in slots: scrolling moves which slot each of rows 1 to 24 is in, not
  // the cells themselves.
  std::size_t Slot(int row) const { return slotOf_[static_cast<std::size_t>(row - 1)]; }
  // A slot blanked whole, by a clear or a scroll, is marked so rather than filled: every one of
  // its cells is blankCell_ and known, whatever cells_ and known_ still hold. A form feed blanks
  // 24 rows, and a row of control bytes may hold thousands of them.
  void MarkBlank(std::size_t slot) {
    blank_[slot] = true;
    blankCell_[slot] = Cell{' ', attr_};
  }
  // Gives a slot marked blank its cells, before one of them is written.
  void Unmark(std::size_t slot) {
    if (blank_[slot]) Fill(slot);
  }
  void Fill(std::size_t slot);
  std::array<std::uint8_t, kRows> slotOf_;
  std::array<std::array<Cell, kCols>, kRows> cells_;
  std::array<std::array<bool, kCols>, kRows> known_{};
  std::array<bool, kRows> blank_{};
  std::array<Cell, kRows> blankCell_{};
  CursorState cursor_;
  int fg_ = 7;
  int bg_ = 0;
  Attr attr_ = 0x07;
  bool scrollPending_ = false;
  // A move to the right from the column-81 state has gone on to column 1 of the next row, one
  // step short: what is put next goes one column further.
  bool advance_ = false;
  bool anyText_ = false;
  // Every cell is known: the screen has been cleared, so known_ need not be kept any more.
  bool allKnown_ = false;
  int lastRowWritten_ = 0;
  ScreenSink* sink_ = nullptr;
  bool eachCell_ = false;  // the sink wants PutCell for each cell written
};

}  // namespace console
