// ANSI art read back, held against libvterm: art files written by a generator of the test's own
// are fed to the reader and, code page 437 turned into UTF-8, to libvterm, and the two screens
// must show the same characters and colours in every cell. The documented differences are kept out
// of the generated art: ESC[2J is always followed by ESC[H (ANSI.SYS homes the cursor on it, a
// terminal does not), a blank's foreground is not compared (a terminal erases in the pen's colours
// as the reader does, but shows no foreground on a blank), ESC[u is followed by an SGR that sets
// the pen whole (a terminal restores the pen with the place, ANSI.SYS the place alone), and the
// terminal is given ESC 7 and ESC 8 for ESC[s and ESC[u (libvterm takes CSI s as DECSLRM, which
// homes the cursor), the art never scrolls the screen (the reader leaves rows past the 25th out; a
// terminal scrolls them in), and no relative move, save, tab or erasing in the line comes right
// after the last column is written, where terminals differ on whether the wrap to come still holds.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "ansi_art.h"
#include "cp437.h"
#include "import_screen.h"
#include "utf8.h"

namespace qorscreen {
namespace {

// The art, and the same bytes for the terminal.
struct Art {
  std::string bytes;
  std::string forTerminal;
  void Add(const std::string& sequence, const std::string& terminalForm = {}) {
    bytes += sequence;
    forTerminal += terminalForm.empty() ? sequence : terminalForm;
  }
  void Text(unsigned char b) {
    bytes += static_cast<char>(b);
    forTerminal +=
        b < 0x80 ? std::string(1, static_cast<char>(b)) : console::Utf8(console::kCp437[b]);
  }
};

// Random art and where its cursor stands, kept only so that the art never scrolls and never
// moves where a terminal and ANSI.SYS part ways.
class ArtWriter {
 public:
  explicit ArtWriter(std::uint32_t seed) : random_(seed) {}

  Art Write() {
    Art art;
    const int steps = 20 + static_cast<int>(random_() % 60);
    for (int i = 0; i < steps; ++i) Step(art);
    return art;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // With reset, the pen is set whole: it begins with 0.
  void Sgr(Art& art, bool reset = false) {
    static constexpr int kCodes[] = {0,  1,  5,  22, 25, 30,  31,  32,  33,  34,  35,  36,  37,
                                     39, 40, 41, 42, 43, 44,  45,  46,  47,  49,  90,  91,  92,
                                     93, 94, 95, 96, 97, 100, 101, 102, 103, 104, 105, 106, 107};
    std::string sequence = reset ? "\x1b[0" : "\x1b[";
    const int count = Pick(4);
    for (int i = 0; i < count; ++i) {
      if (i > 0 || reset) sequence += ';';
      sequence += std::to_string(kCodes[Pick(std::size(kCodes))]);
    }
    art.Add(sequence + 'm');
  }

  void Step(Art& art) {
    switch (Pick(13)) {
      case 0:
      case 1: {  // a run of text that may wrap, but ends by the last cell of row 25 at the latest
        const int room = (kRows - row_) * kCols + (kCols - col_) + (pending_ ? 0 : 1);
        if (room <= 0) return;
        const int length = 1 + Pick(std::min(room, 120));
        int cell = (row_ - 1) * kCols + col_ - 1 + (pending_ ? 1 : 0);
        for (int i = 0; i < length; ++i) {
          const int b = Pick(3) == 0 ? 128 + Pick(128) : 32 + Pick(95);
          art.Text(static_cast<unsigned char>(b));
        }
        cell += length - 1;
        row_ = cell / kCols + 1;
        col_ = cell % kCols + 1;
        pending_ = col_ == kCols;
        if (!pending_) ++col_;
        return;
      }
      case 2:
      case 3:
        return Sgr(art);
      case 4:
        row_ = 1 + Pick(kRows), col_ = 1 + Pick(kCols), pending_ = false;
        return art.Add("\x1b[" + std::to_string(row_) + ';' + std::to_string(col_) +
                       (Pick(2) ? 'H' : 'f'));
      case 5: {
        if (pending_) return;
        const int n = 1 + Pick(30);
        const char moves[] = "ABCD";
        const char move = moves[Pick(4)];
        if (move == 'A') row_ = std::max(row_ - n, 1);
        if (move == 'B') row_ = std::min(row_ + n, kRows);
        if (move == 'C') col_ = std::min(col_ + n, kCols);
        if (move == 'D') col_ = std::max(col_ - n, 1);
        pending_ = false;
        return art.Add("\x1b[" + (n == 1 && Pick(2) ? std::string() : std::to_string(n)) + move);
      }
      case 6:
        if (row_ == kRows) return;
        ++row_, col_ = 1, pending_ = false;
        return art.Add("\r\n");
      case 7:
        if (pending_) return;
        savedRow_ = row_, savedCol_ = col_;
        return art.Add("\x1b[s",
                       "\x1b"
                       "7");
      case 8:
        row_ = savedRow_, col_ = savedCol_, pending_ = false;
        art.Add("\x1b[u",
                "\x1b"
                "8");
        return Sgr(art, true);
      case 9: {
        if (pending_) return;
        const int how = Pick(3);
        art.Add("\x1b[" + std::to_string(how) + 'K');
        return;
      }
      case 10:
        if (Pick(4) > 0) return;
        row_ = col_ = 1, pending_ = false;
        return art.Add("\x1b[2J\x1b[H");
      case 11:
        if (pending_) return;
        col_ = std::min((col_ - 1) / 8 * 8 + 9, kCols);
        return art.Add("\t");
      case 12:
        col_ = 1, pending_ = false;
        return art.Add("\r");
    }
  }

  std::mt19937 random_;
  int row_ = 1, col_ = 1;
  bool pending_ = false;
  int savedRow_ = 1, savedCol_ = 1;
};

// What libvterm shows for the art, cell by cell, as the PC's colours.
struct Terminal {
  Terminal() : vt(vterm_new(kRows, kCols)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Terminal() { vterm_free(vt); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  ImportedCell At(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const auto index = [](const VTermColor& c, bool fg) {
      if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return fg ? 7 : 0;
      EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16);
      return kAnsiToPc[c.indexed.idx & 7] + (c.indexed.idx & 8);
    };
    int fg = index(cell.fg, true);
    if (cell.attrs.bold && fg < 8) fg += 8;
    if (cell.attrs.blink) fg += 16;
    const char32_t ch = cell.chars[0] ? cell.chars[0] : U' ';
    const int b = console::Cp437Glyph(ch);
    return {.ch = static_cast<std::uint8_t>(b < 0 ? '?' : b),
            .colours = {.foreground = fg, .background = index(cell.bg, false)}};
  }

  VTerm* vt;
  VTermScreen* screen;
};

TEST(AnsiArt, ShowsWhatATerminalShowsForRandomArt) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const Art art = ArtWriter(seed).Write();
    const Imported read = ReadAnsiArt(art.bytes);
    EXPECT_TRUE(read.notes.empty()) << seed << ": " << read.notes.front().text;
    Terminal terminal;
    vterm_input_write(terminal.vt, art.forTerminal.data(), art.forTerminal.size());
    vterm_screen_flush_damage(terminal.screen);
    int differ = 0;
    for (int r = 1; r <= kRows && differ < 3; ++r)
      for (int c = 1; c <= kCols && differ < 3; ++c) {
        ImportedCell shown = terminal.At(r, c);
        ImportedCell cell = read.screen[r - 1][c - 1];
        if (cell.ch == ' ') shown.colours.foreground = cell.colours.foreground;
        if (!(cell == shown)) {
          ++differ;
          ADD_FAILURE() << "seed " << seed << " cell " << r << ':' << c << ": read " << int(cell.ch)
                        << ' ' << cell.colours.foreground << '/' << cell.colours.background
                        << ", terminal " << int(shown.ch) << ' ' << shown.colours.foreground << '/'
                        << shown.colours.background;
        }
      }
    if (differ > 0) return;
  }
}

// A SAUCE record of the art: character art, ANSI, with its width and flags.
std::string Sauce(int width, bool ice) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record[94] = 1, record[95] = 1;
  record[96] = static_cast<char>(width & 0xFF), record[97] = static_cast<char>(width >> 8);
  record[105] = ice ? 1 : 0;
  return "\x1a" + record;
}

TEST(AnsiArt, FollowsItsSauceRecord) {
  // Wrapping at the width that the record gives.
  const Imported narrow = ReadAnsiArt("abcdefghij" + Sauce(4, false));
  EXPECT_EQ(narrow.screen[0][3].ch, 'd');
  EXPECT_EQ(narrow.screen[1][0].ch, 'e');
  EXPECT_EQ(narrow.screen[2][1].ch, 'j');
  EXPECT_EQ(narrow.screen[0][4].ch, ' ');
  // Blink as the bright background under iCE colours, else as the blinking foreground.
  const Colours blinking = ReadAnsiArt("\x1b[5;31;44mx").screen[0][0].colours;
  EXPECT_EQ(blinking, (Colours{.foreground = 4 + 16, .background = 1}));
  const Colours bright = ReadAnsiArt("\x1b[5;31;44mx" + Sauce(80, true)).screen[0][0].colours;
  EXPECT_EQ(bright, (Colours{.foreground = 4, .background = 9}));
  // The record and its comments are not art.
  const Imported ended = ReadAnsiArt("ok" + Sauce(80, false));
  EXPECT_TRUE(ended.notes.empty());
  EXPECT_EQ(ended.screen[0][2].ch, ' ');
  EXPECT_EQ(KindByContent("ok", Sauce(80, false).substr(1), 131), ImageKind::kAnsi);
}

TEST(AnsiArt, WarnsAtThePlaceOfWhatItCannotTellOrDraw) {
  struct Case {
    std::string art;
    int line, column;
    std::string text;
  };
  const Case cases[] = {
      {"ab\r\ncd\x1b[38;5;200mx", 2, 3, "SGR 38 has no PC text colour; left out"},
      {"\x1b[4mx", 1, 1, "SGR 4 has no PC text colour; left out"},
      {"x\x1b[6n", 1, 2, "ESC[...n cannot be told; left out"},
      {"x\x1b[?7l", 1, 2, "ESC[?...l cannot be told; left out"},
      {"x\x1b"
       "c",
       1, 2, "an escape sequence other than ESC [ cannot be told; left out"},
      {"x\x1b[12", 1, 2, "an unfinished escape sequence; left out"},
      {"\x1b[25;80Hab", 1, 10, "the art goes on past row 25, which is not drawn"},
      {"\x1b[24;1H\r\n\r\nz", 3, 1, "the art goes on past row 25, which is not drawn"},
      {std::string(85, 'w') + Sauce(100, false), 1, 81,
       "the art is 100 columns wide: text past column 80 is not drawn"},
  };
  for (const Case& c : cases) {
    const Imported read = ReadAnsiArt(c.art);
    ASSERT_EQ(read.notes.size(), 1u) << c.art;
    EXPECT_EQ(read.notes[0], (ImportNote{.row = c.line, .column = c.column, .text = c.text}))
        << c.art << ": " << read.notes[0].row << ':' << read.notes[0].column << ' '
        << read.notes[0].text;
  }
}

}  // namespace
}  // namespace qorscreen
