// How the BASIC will paint the generated source, held against the drawing: the rows are painted
// on a screen model of their own, by the console's rules for PRINT (the wrap at column 80, the
// scrolling of rows 1 to 24, the control codes that act), and each place where a byte of the
// drawing would not land in its cell is said.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes.h"
#include "findings.h"
#include "row_source.h"
#include "screen.h"

namespace qorscreen {

class PaintCheck {
 public:
  // file: the image's name, which the warnings carry.
  explicit PaintCheck(std::string_view file);
  PaintCheck(const PaintCheck&) = delete;
  PaintCheck& operator=(const PaintCheck&) = delete;

  // Paints the row as its statements do, after the rows before it, on a screen that the BASIC
  // cleared first. Warns of each control byte that PRINT acts on, of the first byte of the row
  // that lands anywhere but in its cell for another reason (text past column 80), and of a scroll
  // of the screen that neither of those says.
  void Row(const RowSource& source, Findings& findings);
  // After the last row: every cell against the drawing. A difference that no warning explains
  // (there is none) is said at its first cell, so that a drawing without warnings is always
  // painted as drawn.
  void End(Findings& findings);
  // Whether a warning about the paint has been given.
  bool Said() const { return said_; }

 private:
  // What painting did to the screen, in order.
  struct Event {
    enum Kind { kPut, kScroll, kClear } kind;
    int row = 0, col = 0;
  };
  class Recorder final : public console::ScreenSink {
   public:
    void PutCell(int row, int col, console::Cell) override {
      events.push_back({Event::kPut, row, col});
    }
    void ScrollUp(console::Attr) override { events.push_back({Event::kScroll}); }
    void Clear(console::Attr) override { events.push_back({Event::kClear}); }
    std::vector<Event> events;
  };

  std::string_view file_;
  // Made for the first row that is not simple (one that may not land cell for cell as drawn):
  // a drawing of simple rows alone is painted as drawn without one.
  std::unique_ptr<console::Screen> screen_;
  Recorder recorder_;
  // The drawing: each row's text as it should show, without trailing blanks, kept one after the
  // other in drawing_ (for the rows before the screen is made, and for the end).
  std::string drawing_;
  std::array<std::pair<std::size_t, std::size_t>, kRows> drawn_{};  // where in drawing_
  std::string_view Drawn(int row) const {
    const auto [at, size] = drawn_[static_cast<std::size_t>(row - 1)];
    return std::string_view(drawing_).substr(at, size);
  }
  bool said_ = false;  // a warning about the paint has been given
};

}  // namespace qorscreen
