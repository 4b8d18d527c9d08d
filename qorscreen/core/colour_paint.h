// A drawing's colours through the conversion: each row planned with COLOR where it needs it,
// painted on a screen model of its own, and held against the layer. It warns of every run of
// cells whose colours the BASIC cannot paint as drawn (a bright background, which COLOR paints as
// its dark one) or that hide their text (text in its own background's colour), and, when nothing
// else has been said, of the first cell whose character or attribute is otherwise than drawn: so a
// drawing without a warning is painted as drawn in all 4,000 bytes of the screen.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_layer_text.h"
#include "colour_rows.h"
#include "errors.h"
#include "findings.h"
#include "screen.h"

namespace qorscreen {

class ColourPaint {
 public:
  // image: the drawing's name, which a warning about a character carries; colours are kept.
  ColourPaint(const DrawnColours& colours, std::string_view image);
  ColourPaint(const ColourPaint&) = delete;
  ColourPaint& operator=(const ColourPaint&) = delete;

  struct RowPaint {
    std::vector<PaintStep> steps;
    // The drawing's row runs past its grid line (one that holds a key): at the line's first
    // missing column in the layer.
    std::optional<Failure> fault;
  };
  // Row `row` of the drawing (1 to 25, in order, every one of them), as code page 437 text.
  RowPaint Row(int row, std::string_view text, Findings& findings);
  // After the last row: the steps that give back 7 on 0 (painted as well), then the cells held
  // against the drawing and its layer. paintSaid: a warning about the paint has been given.
  std::vector<PaintStep> End(bool paintSaid, Findings& findings);

  // The COLOR statements of the steps so far.
  int ColourStatements() const { return rows_.ColourStatements(); }
  // The screen as the steps so far paint it.
  const console::Screen& Painted() const { return screen_; }

 private:
  void Warn(Warning warning, Findings& findings);
  void LayerWarnings(int row, Findings& findings);

  const DrawnColours& colours_;
  std::string_view image_;
  ColourRows rows_;
  console::Screen screen_;
  // Each cell's character as drawn: a tab's cells are blanks.
  std::array<std::array<std::uint8_t, kCols>, kRows> drawn_{};
  bool said_ = false;
};

// Whether a character shows anything of its foreground: every one but the blank, 0 and 255.
bool ShowsInk(std::uint8_t ch);

}  // namespace qorscreen
