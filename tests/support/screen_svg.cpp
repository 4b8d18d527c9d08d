/*
 * Turns an emulated terminal's cells into SVG markup, and produces a fixed set of such pictures by
 * running real programs. ReadmePictures gives each run its own terminal, brings it to the wanted
 * state and hands it to ScreenSvg, which only reads it. Two pictures come straight from a
 * program's own output. The third starts as a generated BASIC source whose painted screen memory
 * is replayed as escape sequences, so it passes through the same drawing code.
 */
#include "screen_svg.h"

#include <cstdio>

#include "basic.h"
#include "cp437.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

constexpr int kCellWidth = 9, kCellHeight = 18, kRows = 25, kCols = 80;

const char* const kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                  "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                  "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The terminal's own colours show as the PC's start colours, white on black.
const char* Fg(const Colors& c) {
  return kPalette[c.fg < 0 ? 7 : c.fg];
}
const char* Bg(const Colors& c) {
  return kPalette[c.bg < 0 ? 0 : c.bg];
}

// Only the characters that count as markup between tags need replacing; quotes stay, since the
// result never goes into an attribute.
std::string Escape(char32_t ch) {
  switch (ch) {
    case U'<':
      return "&lt;";
    case U'>':
      return "&gt;";
    case U'&':
      return "&amp;";
    default:
      break;
  }
  return console::Utf8(ch);
}

}  // namespace

// SVG paints in document order, so a row's rectangles come before its text and the cursor comes
// last.
std::string ScreenSvg(const PtyTerm& term) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kCols * kCellWidth) + "\" height=\"" +
                    std::to_string(kRows * kCellHeight) + "\" font-family=\"DejaVu Sans Mono, " +
                    "Consolas, monospace\" font-size=\"15\">\n";
  for (int r = 1; r <= kRows; ++r) {
    const int y = (r - 1) * kCellHeight;
    // Backgrounds: one rectangle per run of one colour.
    for (int c = 1; c <= kCols;) {
      // Held as a string, so the loop below compares the colour's text and not pointers. Colours
      // -1 and 0 both give #000000 and share a run.
      const std::string bg = Bg(term.ColorsAt(r, c));
      int end = c;
      while (end <= kCols && Bg(term.ColorsAt(r, end)) == bg) ++end;
      // Here end is one past the run: columns 20 to 54 give x 171 and width 35 * 9 = 315.
      svg += "<rect x=\"" + std::to_string((c - 1) * kCellWidth) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + std::to_string((end - c) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + bg + "\"/>\n";
      c = end;
    }
    // Characters: one text element per run of one colour, each character placed on its cell.
    for (int c = 1; c <= kCols;) {
      // A blank needs no glyph, as its background is already drawn; it also ends a run of text.
      if (term.Char(r, c) == U' ') {
        ++c;
        continue;
      }
      const std::string fg = Fg(term.ColorsAt(r, c));
      std::string xs, text;
      int end = c;
      for (; end <= kCols && Fg(term.ColorsAt(r, end)) == fg && term.Char(r, end) != U' '; ++end) {
        if (!xs.empty()) xs += ' ';
        // One x for each character keeps the columns aligned whatever the font's own advance:
        // columns 20 and 21 give "171 180".
        xs += std::to_string((end - 1) * kCellWidth);
        text += Escape(term.Char(r, end));
      }
      svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(y + 14) + "\" fill=\"" + fg + "\">" +
             text + "</text>\n";
      c = end;
    }
  }
  // On row 3 the underline starts at 3 * 18 - 3 = 51 and is 2 high, inside the cell that ends at
  // 54.
  const Cursor cursor = term.CursorNow();
  if (cursor.visible)
    svg += "<rect x=\"" + std::to_string((cursor.col - 1) * kCellWidth) + "\" y=\"" +
           std::to_string(cursor.row * kCellHeight - 3) + "\" width=\"" +
           std::to_string(kCellWidth) + "\" height=\"2\" fill=\"" +
           Fg(term.ColorsAt(cursor.row, cursor.col)) + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}

std::map<std::string, std::string> ReadmePictures() {
  std::map<std::string, std::string> pictures;
  TempDir dir;
  {
    PtyTerm t;
    t.Start({kQorscreen}, dir.path().string());
    // The picture is taken while the prompt is still open; Esc is sent only afterwards, to end the
    // program.
    t.WaitFor([&] { return t.CursorNow() == Cursor{3, 20, true}; });
    pictures["prompt.svg"] = ScreenSvg(t);
    t.Send("\x1b");
    t.Wait();
  }
  {
    PtyTerm t;
    t.Start({kDemo}, dir.path().string());
    t.Wait();
    pictures["demo.svg"] = ScreenSvg(t);
  }
  {
    // The colour form as PC-BASIC paints it: its screen's memory, each cell's character and
    // attribute, drawn on the emulator in the attribute's colours.
    const RunResult r = RunProgram(
        {kQorscreen, "--number", "--utf8", "--colours=" + kSourceDir + "/examples/colour-form.col",
         kSourceDir + "/examples/colour-form.txt", "form.bas"},
        dir.path().string());
    if (r.status != 0) throw std::runtime_error("qorscreen failed: " + r.err);
    const std::vector<BasicScreen> screens =
        ScreensOfBasic(dir.path().string(),
                       "5 CLS\r\n" + ReadFile(dir.path() / "form.bas") + "59990 GOSUB 60000\r\n");
    if (screens.size() != 1) throw std::runtime_error("PC-BASIC painted no screen");
    // The PC's colour numbers have blue in bit 0 and red in bit 2, ANSI's the other way round, so
    // 1 becomes 4 and 6 becomes 3.
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The cursor is hidden so that ScreenSvg draws no underline.
    std::string bytes = "\x1b[?25l";
    for (int row = 0; row < kRows; ++row) {
      bytes += "\x1b[" + std::to_string(row + 1) + ";1H";
      for (int col = 0; col < kCols; ++col) {
        // Two bytes a cell, row by row: row 2, column 19, counted from 0, has its character at 358
        // and its attribute at 359.
        const auto at = static_cast<std::size_t>(2 * (row * kCols + col));
        const auto ch = static_cast<unsigned char>(screens[0].memory[at]);
        const auto attr = static_cast<unsigned char>(screens[0].memory[at + 1]);
        // Attribute 0x1C gives foreground 12 and background 1, sent as 91 and 44. The top bit is
        // left out.
        const int fg = attr & 15, bg = (attr >> 4) & 7;
        bytes += "\x1b[0;" + std::to_string(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]) + ";" +
                 std::to_string(40 + kAnsi[bg]) + "m" +
                 console::Utf8(console::kCp437[ch == 0 ? ' ' : ch]);
      }
    }
    PtyTerm t;
    t.Paint(bytes + "\x1b[0m");
    pictures["colour-form.svg"] = ScreenSvg(t);
  }
  return pictures;
}
