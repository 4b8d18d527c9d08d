/*
 * Makes two passes over the screen model: the first finds the last showing column of each row and
 * the last such row, the second writes the cells up to there.
 */
#include "colour_text.h"

#include "cp437.h"
#include "utf8.h"

namespace console {

namespace {

constexpr Attr kPlain = 0x07;
// The ANSI colour number of each of the PC's eight colours.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(Attr attr) {
  if (attr == kPlain) return "\x1b[0m";
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  // The leading 0 ends an earlier blink; 0x1E, foreground 14 on background 1, gives "0;93;44".
  std::string sgr = "\x1b[0;" + std::to_string(fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]) +
                    ';' + std::to_string(40 + kAnsiOf[bg]);
  if ((attr & 0x80) != 0) sgr += ";5";
  return sgr + 'm';
}

bool Shows(const Cell& cell) {
  return cell.ch != ' ' || cell.attr != kPlain;
}

}  // namespace

std::string ScreenTextInColour(const Screen& screen) {
  // 0 marks a row where nothing shows; above lastRow it still gives an empty line.
  int last[kRows] = {};
  int lastRow = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = kCols; c >= 1 && last[r - 1] == 0; --c)
      if (Shows(screen.At(r, c))) last[r - 1] = c;
    if (last[r - 1] > 0) lastRow = r;
  }
  std::string text;
  for (int r = 1; r <= lastRow; ++r) {
    Attr attr = kPlain;
    for (int c = 1; c <= last[r - 1]; ++c) {
      const Cell& cell = screen.At(r, c);
      if (cell.attr != attr) text += Sgr(attr = cell.attr);
      if (cell.ch < 0x80 && cell.ch >= 0x20 && cell.ch != 0x7F) {
        text += static_cast<char>(cell.ch);
      } else {
        // Control codes go out as their glyphs, since the raw bytes would act on the terminal.
        text += Utf8(kCp437[cell.ch]);
      }
    }
    if (attr != kPlain) text += Sgr(kPlain);
    text += '\n';
  }
  return text;
}

}  // namespace console
