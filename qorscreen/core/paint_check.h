// How the BASIC will paint the generated source, held against the drawing as an editor shows it
// (a tab as blanks up to the next multiple of 8 columns): the rows are painted on a screen model of
// their own, by the console's rules for PRINT (the wrap at column 80, the scrolling of rows 1 to
// 24, the control codes that act), and each place where a cell of the drawing would not land in
// its place is said.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "codes.h"
#include "findings.h"
#include "row_source.h"
#include "screen.h"

namespace qorscreen {

// The width of a tab in an editor's view of a drawing: it runs to the next multiple of 8 columns,
// as vim's default and expand's.
inline constexpr int kEditorTabStop = 8;

class PaintCheck {
 public:
  // file: the image's name, which the warnings carry.
  explicit PaintCheck(std::string_view file);
  PaintCheck(const PaintCheck&) = delete;
  PaintCheck& operator=(const PaintCheck&) = delete;

  // Paints the row as its statements do, after the rows before it, on a screen that the BASIC
  // cleared first. Warns of each control byte that PRINT acts on (a tab only where its blanks do
  // not land where the editor shows them), of the first byte of the row that lands anywhere but in
  // its cell for another reason (text past column 80), then of the first byte to land on each
  // further row, and of a scroll of the screen that none of those says.
  void Row(RowView source, Findings& findings);
  // After the last row: every cell against the drawing. A difference that no warning explains
  // (there is none) is said at its first cell, so that a drawing without warnings is always
  // painted as drawn.
  void End(Findings& findings);
  // Whether a warning about the paint has been given.
  bool Said() const { return said_; }

 private:
  // What painting did to the screen, in order.
  // A put is n cells from row, col on (with `over`, n cells one over the other at row, col).
  struct Event {
    enum Kind { kPut, kScroll, kClear } kind;
    int row = 0, col = 0, n = 1;
    bool over = false;
  };
  class Recorder final : public console::ScreenSink {
   public:
    void PutCell(int row, int col, console::Cell) override {
      events.push_back({Event::kPut, row, col});
    }
    bool WantsEachCell() const override { return false; }
    void PutCells(int row, int col, int n, bool over) override {
      events.push_back({Event::kPut, row, col, n, over});
    }
    void ScrollUp(console::Attr) override { events.push_back({Event::kScroll}); }
    void Clear(console::Attr) override { events.push_back({Event::kClear}); }
    std::vector<Event> events;
  };

  // The first 80 cells of a row as the editor shows it, and how many of them hold the drawing.
  struct DrawnRow {
    std::array<char, kCols> cells{};
    int width = 0;
    std::string_view View() const {
      return std::string_view(cells.data(), static_cast<std::size_t>(width));
    }
  };

  std::string_view file_;
  // Made for the first row that is not simple (one that may not land cell for cell as drawn):
  // a drawing of simple rows alone is painted as drawn without one.
  std::unique_ptr<console::Screen> screen_;
  Recorder recorder_;
  std::array<DrawnRow, kRows> drawn_{};
  bool said_ = false;  // a warning about the paint has been given
};

}  // namespace qorscreen
