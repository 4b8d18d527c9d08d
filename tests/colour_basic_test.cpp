// Drawings in colour run in PC-BASIC: random drawings with random colour layers, converted with
// --number and run many to a PC-BASIC start, each screen read back whole (character and attribute
// of every cell). Without a warning the 4,000 bytes are the drawing's and its layer's; each
// warning says of its cells what PC-BASIC shows there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "basic.h"
#include "cp437.h"
#include "programs.h"
#include "run_program.h"
#include "screen.h"
#include "temp_dir.h"
#include "utf8.h"

namespace {

struct Colour {
  int fg, bg;
};

// A drawing, its layer's grid and legend, and every cell's colours as the legend gives them.
struct ColourDrawing {
  std::vector<std::string> rows;
  std::vector<std::string> grid;
  std::string legend;
  Colour cells[25][80];
};

// Random rows within 80 columns (rows 24 and 25 reaching it at times, quotes and code page 437
// bytes among the letters), and a layer of runs, single cells, blank keys and coloured blanks
// past the text. The keys' colours run through every pair of foreground and background, from
// `pairs` on, so the seeds together take each of them.
ColourDrawing RandomColourDrawing(unsigned seed, int pairs) {
  std::mt19937 random(seed);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  ColourDrawing d;
  const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEF";
  Colour key[32];
  // Odd seeds: the pairs in turn (97 is prime to 512, so the seeds' keys cover all of them);
  // even ones: backgrounds that COLOR paints and visible text, a drawing that must paint as drawn.
  const bool any = seed % 2 == 1;
  for (int k = 0; k < 32; ++k) {
    const int pair = (pairs + k) * 97 % (32 * 16);
    key[k] = {pair % 32, pair / 32};
    if (!any) key[k] = {pick(0, 31), pick(0, 7)};
    if (!any && key[k].fg % 16 == key[k].bg) key[k].fg ^= 8;
    std::ostringstream entry;
    entry << keys[static_cast<std::size_t>(k)] << ' ' << key[k].fg << ' ' << key[k].bg << '\n';
    d.legend += entry.str();
  }
  Colour fallback{7, 0};
  if (pick(0, 3) == 0) {
    fallback = {pick(0, 15), pick(0, 7)};
    d.legend += "default " + std::to_string(fallback.fg) + " " + std::to_string(fallback.bg) + "\n";
  }
  for (int r = 0; r < 25; ++r) {
    std::string row, grid;
    if (pick(0, 5) > 0) {
      row.append(static_cast<std::size_t>(pick(0, 25)), ' ');
      const bool toTheEnd = (r >= 23 && pick(0, 1)) || pick(0, 6) == 0;
      const int end = toTheEnd ? 80 : pick(static_cast<int>(row.size()) + 1, 80);
      while (static_cast<int>(row.size()) < end) {
        const int what = pick(0, 11);
        row += what == 0   ? '"'
               : what == 1 ? ' '
               : what == 2 ? char(pick(0x80, 0xFE))
                           : char(pick('!', '~'));
      }
    }
    const int mode = pick(0, 4);
    if (mode > 0) {
      // Runs of one key (or blanks), at least as far as the row, and on to column 80 at times.
      const int reach =
          pick(0, 2) == 0 ? 80 : std::max<int>(static_cast<int>(row.size()), pick(0, 80));
      while (static_cast<int>(grid.size()) < reach) {
        const int length = mode == 1 ? 1 : pick(1, 15);
        const char k = pick(0, 4) == 0 ? ' ' : keys[static_cast<std::size_t>(pick(0, 31))];
        grid.append(static_cast<std::size_t>(length), k);
      }
      grid.resize(static_cast<std::size_t>(reach));
    }
    for (int c = 0; c < 80; ++c) {
      const char k = c < static_cast<int>(grid.size()) ? grid[static_cast<std::size_t>(c)] : ' ';
      d.cells[r][c] = k == ' ' ? fallback : key[keys.find(k)];
    }
    d.rows.push_back(row);
    d.grid.push_back(grid);
  }
  return d;
}

// A warning as said: which file, where, what, and the last column of its run.
struct Said {
  std::string file;
  int row = 0, column = 0, toColumn = 0;
  std::string text;
};

std::vector<Said> Warnings(const std::string& err) {
  std::vector<Said> said;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("qorscreen: form.col: ") && line.ends_with(" more warnings")) {
      Said more;  // those past the first 50
      more.text = line;
      said.push_back(more);
      continue;
    }
    Said s;
    char file[32];
    int used = 0;
    if (std::sscanf(line.c_str(), "%31[^:]:%d:%d: warning: %n", file, &s.row, &s.column, &used) !=
            3 ||
        used == 0) {
      ADD_FAILURE() << "not a warning: " << line;
      continue;
    }
    s.file = file;
    s.text = line.substr(static_cast<std::size_t>(used));
    s.toColumn = s.column;
    if (const std::size_t at = s.text.find("(columns "); at != std::string::npos)
      std::sscanf(s.text.c_str() + at, "(columns %*d to %d)", &s.toColumn);
    said.push_back(s);
  }
  return said;
}

class ColourBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
};

// The drawings converted one by one with --number, each in a block of line numbers of its own,
// run in one PC-BASIC after a CLS each (in the colours the one before left in force, so one that
// does not give back 7 on 0 shows on the next), each screen read when its source has run.
TEST_F(ColourBasic, RandomLayersPaintAsDrawnWhereverNothingIsSaid) {
  // Three drawings' source (some 50 KB of text) fit in the BASIC's program memory.
  constexpr int kBatches = 12, kPerBatch = 3, kBlock = 6000;
  int pairs = 0, clean = 0, warned = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    TempDir dir;
    std::vector<ColourDrawing> drawings;
    std::vector<std::vector<Said>> warnings;
    std::string program;
    for (int i = 0; i < kPerBatch; ++i) {
      const unsigned seed = static_cast<unsigned>(batch * kPerBatch + i + 1);
      drawings.push_back(RandomColourDrawing(seed, pairs));
      pairs += seed % 2 == 1 ? 32 : 0;
      const ColourDrawing& d = drawings.back();
      std::string image, layer;
      for (const std::string& row : d.rows) image += row + "\r\n";
      for (const std::string& line : d.grid) layer += line + "\n";
      dir.Write("form.txt", image);
      dir.Write("form.col", layer + "legend\n" + d.legend);
      const int first = 100 + i * kBlock;
      const RunResult r = RunProgram({kQorscreen, "--number=" + std::to_string(first + 1) + ",1",
                                      "--colours=form.col", "form.txt", "form.bas"},
                                     dir.path().string());
      ASSERT_EQ(r.status, 0) << "seed " << seed << ": " << r.err;
      warnings.push_back(Warnings(r.err));
      const std::string source = dir.Read("form.bas");
      ASSERT_LT(std::count(source.begin(), source.end(), '\n'), kBlock - 2) << "seed " << seed;
      program += std::to_string(first) + " CLS\r\n" + source + std::to_string(first + kBlock - 1) +
                 " GOSUB 60000\r\n";
    }
    const std::vector<BasicScreen> screens = ScreensOfBasic(dir.path().string(), program);
    ASSERT_EQ(screens.size(), drawings.size()) << program.size() << " bytes of program";
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const ColourDrawing& d = drawings[i];
      const std::string& memory = screens[i].memory;
      SCOPED_TRACE("seed " + std::to_string(batch * kPerBatch + i + 1));
      const auto ch = [&](int r, int c) {
        return static_cast<unsigned char>(
            memory[static_cast<std::size_t>(2 * ((r - 1) * 80 + c - 1))]);
      };
      const auto attr = [&](int r, int c) {
        return static_cast<console::Attr>(
            memory[static_cast<std::size_t>(2 * ((r - 1) * 80 + c - 1) + 1)]);
      };
      const auto drawn = [&](int r, int c) {
        const std::string& row = d.rows[static_cast<std::size_t>(r - 1)];
        return static_cast<unsigned char>(
            c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : ' ');
      };
      // A cell differs where its character or attribute is not the drawing's, or where its layer
      // asks for a background that no attribute that COLOR paints holds.
      const auto differs = [&](int r, int c) {
        const Colour want = d.cells[r - 1][c - 1];
        return ch(r, c) != drawn(r, c) || want.bg > 7 ||
               attr(r, c) != console::MakeAttr(want.fg, want.bg);
      };
      bool layerWarningsOnly = true;
      std::vector<std::vector<bool>> bright(26, std::vector<bool>(81, false));
      for (const Said& w : warnings[i]) {
        if (w.row == 0) {
          layerWarningsOnly = false;  // not every run is said
          continue;
        }
        SCOPED_TRACE(w.file + ":" + std::to_string(w.row) + ":" + std::to_string(w.column) + ": " +
                     w.text);
        EXPECT_EQ(w.file, w.text.find("cell") == std::string::npos ? "form.col" : w.file);
        for (int c = w.column; c <= w.toColumn; ++c) {
          const Colour want = d.cells[w.row - 1][c - 1];
          if (w.text.find("is painted as") != std::string::npos) {
            // The background shows as its dark one, the foreground as asked.
            EXPECT_EQ(attr(w.row, c), console::MakeAttr(want.fg, want.bg - 8)) << "column " << c;
            EXPECT_TRUE(differs(w.row, c));
            bright[static_cast<std::size_t>(w.row)][static_cast<std::size_t>(c)] = true;
          } else if (w.text.find("does not show") != std::string::npos) {
            if (ch(w.row, c) != ' ' && ch(w.row, c) != 0 && ch(w.row, c) != 0xFF) {
              EXPECT_EQ(attr(w.row, c) & 15, (attr(w.row, c) >> 4) & 7) << "column " << c;
            }
          } else {
            layerWarningsOnly = false;
            EXPECT_TRUE(differs(w.row, c)) << "column " << c;
          }
        }
      }
      if (warnings[i].empty()) {
        ++clean;
        for (int r = 1; r <= 25; ++r)
          for (int c = 1; c <= 80; ++c)
            ASSERT_FALSE(differs(r, c)) << "row " << r << ", column " << c << ": PC-BASIC shows "
                                        << int(ch(r, c)) << " in " << int(attr(r, c));
      } else {
        ++warned;
      }
      // Where only the layer's runs are said, every cell that differs is in a bright one.
      if (layerWarningsOnly)
        for (int r = 1; r <= 25; ++r)
          for (int c = 1; c <= 80; ++c)
            if (differs(r, c)) {
              EXPECT_TRUE(bright[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                  << "row " << r << ", column " << c << " differs unsaid";
            }
    }
  }
  EXPECT_GE(pairs, 32 * 16);  // (p * 97) % 512 takes each of the 512 pairs as p runs to 511
  // The random layers hold drawings of both kinds.
  EXPECT_GT(clean, 0);
  EXPECT_GT(warned, 0);
}

// The shipped colour form, converted as the README says and run in PC-BASIC: not a warning, and
// every cell the drawing's character (read here from its UTF-8) in its layer's colours (read here
// from its grid and legend). The preview's text in colour shows the same screen.
TEST_F(ColourBasic, TheExampleFormPaintsAsDrawn) {
  TempDir dir;
  const std::string layer = kSourceDir + "/examples/colour-form.col";
  const std::string form = kSourceDir + "/examples/colour-form.txt";
  const RunResult r =
      RunProgram({kQorscreen, "--number", "--utf8", "--colours=" + layer, form, "form.bas"},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<BasicScreen> screens = ScreensOfBasic(
      dir.path().string(), "5 CLS\r\n" + dir.Read("form.bas") + "59990 GOSUB 60000\r\n");
  ASSERT_EQ(screens.size(), 1u);
  const std::string& memory = screens[0].memory;

  // The layer: its grid, then "KEY FG BG" entries.
  std::map<char, Colour> legend{{' ', {7, 0}}};
  std::vector<std::string> grid;
  {
    std::istringstream lines(ReadFile(layer));
    bool inLegend = false;
    for (std::string line; std::getline(lines, line);) {
      if (line == "legend") {
        inLegend = true;
      } else if (!inLegend) {
        grid.push_back(line);
      } else if (!line.empty() && line[0] != '#') {
        std::istringstream entry(line);
        std::string key;
        Colour c{};
        entry >> key >> c.fg >> c.bg;
        legend[key == "default" ? ' ' : key[0]] = c;
      }
    }
  }
  // The drawing: each UTF-8 character as the code page 437 byte that shows it.
  std::map<std::string, unsigned char> cp437;
  for (int b = 1; b < 256; ++b)
    cp437[console::Utf8(console::kCp437[static_cast<std::size_t>(b)])] =
        static_cast<unsigned char>(b);
  std::vector<std::vector<unsigned char>> drawn;
  {
    std::istringstream lines(ReadFile(form));
    for (std::string line; std::getline(lines, line);) {
      std::vector<unsigned char> row;
      for (std::size_t at = 0; at < line.size();) {
        std::size_t n = 1;
        while (at + n < line.size() && (static_cast<unsigned char>(line[at + n]) & 0xC0) == 0x80)
          ++n;
        const std::string character = line.substr(at, n);
        row.push_back(n == 1 ? static_cast<unsigned char>(character[0]) : cp437.at(character));
        at += n;
      }
      drawn.push_back(row);
    }
  }
  std::string sgr;  // PC-BASIC's screen as the preview's text in colour writes one
  const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int lastRow = 0;
  std::vector<int> last(25, 0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const std::size_t at = static_cast<std::size_t>(2 * (r * 80 + c));
      const unsigned char ch = drawn.size() > static_cast<std::size_t>(r) &&
                                       drawn[r].size() > static_cast<std::size_t>(c)
                                   ? drawn[r][c]
                                   : ' ';
      const char key =
          grid.size() > static_cast<std::size_t>(r) && grid[r].size() > static_cast<std::size_t>(c)
              ? grid[r][c]
              : ' ';
      const Colour want = legend.at(key);
      EXPECT_EQ(static_cast<unsigned char>(memory[at]), ch)
          << "row " << r + 1 << ", column " << c + 1;
      EXPECT_EQ(static_cast<console::Attr>(memory[at + 1]), console::MakeAttr(want.fg, want.bg))
          << "row " << r + 1 << ", column " << c + 1;
      if (memory[at] != ' ' || memory[at + 1] != 0x07)
        last[static_cast<std::size_t>(r)] = c + 1, lastRow = r + 1;
    }
  for (int r = 0; r < lastRow; ++r) {
    unsigned char attr = 0x07;
    for (int c = 0; c < last[static_cast<std::size_t>(r)]; ++c) {
      const std::size_t at = static_cast<std::size_t>(2 * (r * 80 + c));
      const auto a = static_cast<unsigned char>(memory[at + 1]);
      if (a != attr) {
        const int fg = a & 15, bg = (a >> 4) & 7;
        sgr += a == 0x07
                   ? std::string("\x1b[0m")
                   : "\x1b[0;" + std::to_string(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]) +
                         ";" + std::to_string(40 + kAnsi[bg]) + ((a & 0x80) ? ";5m" : "m");
        attr = a;
      }
      const auto b = static_cast<unsigned char>(memory[at]);
      sgr += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b))
                                   : console::Utf8(console::kCp437[b]);
    }
    if (attr != 0x07) sgr += "\x1b[0m";
    sgr += "\n";
  }
  const RunResult shown =
      RunProgram({kQorscreen, "--preview", "--utf8", "--color=always", "--colours=" + layer, form},
                 dir.path().string());
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, sgr);
}

}  // namespace
