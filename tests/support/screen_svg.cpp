#include "screen_svg.h"

#include <cstdio>

#include "cp437.h"
#include "programs.h"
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

std::string ScreenSvg(const PtyTerm& term) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kCols * kCellWidth) + "\" height=\"" +
                    std::to_string(kRows * kCellHeight) + "\" font-family=\"DejaVu Sans Mono, " +
                    "Consolas, monospace\" font-size=\"15\">\n";
  for (int r = 1; r <= kRows; ++r) {
    const int y = (r - 1) * kCellHeight;
    // Backgrounds: one rectangle per run of one colour.
    for (int c = 1; c <= kCols;) {
      const std::string bg = Bg(term.ColorsAt(r, c));
      int end = c;
      while (end <= kCols && Bg(term.ColorsAt(r, end)) == bg) ++end;
      svg += "<rect x=\"" + std::to_string((c - 1) * kCellWidth) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + std::to_string((end - c) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + bg + "\"/>\n";
      c = end;
    }
    // Characters: one text element per run of one colour, each character placed on its cell.
    for (int c = 1; c <= kCols;) {
      if (term.Char(r, c) == U' ') {
        ++c;
        continue;
      }
      const std::string fg = Fg(term.ColorsAt(r, c));
      std::string xs, text;
      int end = c;
      for (; end <= kCols && Fg(term.ColorsAt(r, end)) == fg && term.Char(r, end) != U' '; ++end) {
        if (!xs.empty()) xs += ' ';
        xs += std::to_string((end - 1) * kCellWidth);
        text += Escape(term.Char(r, end));
      }
      svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(y + 14) + "\" fill=\"" + fg + "\">" +
             text + "</text>\n";
      c = end;
    }
  }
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
  return pictures;
}
