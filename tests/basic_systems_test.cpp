// The generated source in a real BASIC system, run as a user runs it: PC-BASIC, a line-numbered
// GW-BASIC, loads the file that `qorscreen --number` wrote exactly as it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "basic.h"
#include "basic_rows.h"
#include "image_rows.h"
#include "programs.h"
#include "run_program.h"
#include "screen.h"
#include "source_model.h"
#include "statements.h"
#include "temp_dir.h"

namespace {

// The reference model that the BASIC checks compare with reads images as the README says.
TEST(ImageRows, ReadTheLinesAsTheReadmeSays) {
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::string> rows;  // the first rows; the rest of the 25 are empty
  };
  const Case cases[] = {
      {"no image", "", {}},
      {"a last line without its end", "one\r\ntwo", {"one", "two"}},
      {"CR LF, LF, CR; LF CR is one", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "e"}},
      {"LF CR LF is a pair and a line end", "a\n\r\nb", {"a", "", "b"}},
      {"trailing blanks dropped", "top   \n  mid  \n   \n", {"top", "  mid"}},
      {"NUL dropped", std::string("a\0b\n\0\nc", 7), {"ab", "", "c"}},
      {"Ctrl-Z ends the data", "ab\r\nc\x1Az\r\ny\r\n", {"ab", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.rows;
    expected.resize(25);
    EXPECT_EQ(ImageRows(c.image), expected) << c.what;
  }
  // 25 rows, the 25th line in the last of them, whatever follows.
  const std::vector<std::string> rows = ImageRows(Lines(24, "x", "\r") + "25\r26\r");
  EXPECT_EQ(rows, [] {
    std::vector<std::string> expected(24, "x");
    expected.push_back("25");
    return expected;
  }());
}

class NumberedBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
  // The image converted with the options into form.bas, as a user names it; what PC-BASIC then
  // shows after loading that file.
  std::vector<std::string> Painted(const std::string& image, std::vector<std::string> options) {
    dir.Write("form.txt", image);
    options.insert(options.end(), {"form.txt", "form.bas"});
    options.insert(options.begin(), kQorscreen);
    const RunResult r = RunProgram(options, dir.path().string());
    if (r.status != 0) throw std::runtime_error("qorscreen failed: " + r.out + r.err);
    return LoadAndRunInBasic(dir.path().string(), "form.bas");
  }
  TempDir dir;
};

TEST_F(NumberedBasic, NumberedSourceLoadsAsWrittenAndPaintsTheImage) {
  const std::string images[] = {
      // An editor's form here: LF line ends, indented labels, trailing blanks.
      "Qor Accounts\n\n   1. Customer #   \n   2. Name\n\n  Phone:\n",
      // TAB forms with wide and narrow indents, CR LF.
      "       seven\r\n" + std::string(60, ' ') + "sixty\r\n x\r\n",
      // Rows 10 to 25, row 24 reaching column 80, mixed line ends, rows past 25 unread.
      Lines(9, "", "\r") + "row 10\r\n" + Lines(13, "", "\n") + std::string(80, '#') +
          "\nrow 25\nrow 26\n",
      // Double quotes, a would-be statement, and code page 437 line drawing.
      "Say \"hi\"\n  \"\":SYSTEM:\"\n\"\n\xC9\xCD\xCD\xBB \xBA\"\xBA\n",
      // NUL bytes dropped inside a line, and a Ctrl-Z that ends the data partway through one.
      std::string("\0Na\0me:\r\n\0\r\n  Pho\x1Ane:\r\nnever read\r\n", 32),
  };
  const std::vector<std::string> numberings[] = {
      {"--number"}, {"--number=1000,5"}, {"--number=0,1"}};
  for (const std::string& image : images) {
    const std::vector<std::string> expected = ImageRows(image);
    for (const auto& numbering : numberings) {
      const std::vector<std::string> painted = Painted(image, numbering);
      for (std::size_t r = 0; r < 25; ++r)
        EXPECT_EQ(painted[r], expected[r])
            << "row " << r + 1 << " of " << ::testing::PrintToString(image) << " with "
            << numbering[0];
    }
  }
}

// PC-BASIC's own listing of the source (SAVE "F",A, as LIST and its screen editor write it) gives
// the file back byte for byte: every byte from 1 to 255 that a row can hold, across rows. A row
// that runs as statements once listed, when its control bytes stand raw in a string (the byte 31
// reads as the start of an 8-byte number and swallows the string's closing quote), leaves the
// file it names in place.
TEST_F(NumberedBasic, ItsOwnListingGivesTheFileBack) {
  std::string image, row;
  for (int b = 1; b <= 255; ++b) {
    if (b == '\r' || b == '\n' || b == 0x1A) continue;  // they end a line or the image
    row += static_cast<char>(b);
    if (row.size() == 60) image += std::exchange(row, "") + "\r\n";
  }
  image += row + "\r\n";
  const std::string attack = "\x1F\":KILL CHR$(84)+CHR$(46)+CHR$(84)+CHR$(88)+CHR$(84):REM";
  image += attack + "\r\n";
  dir.Write("T.TXT", "keep\r\n");
  dir.Write("form.txt", image);
  for (const char* numbering : {"--number", "--number=50000,1"}) {
    SCOPED_TRACE(numbering);
    ASSERT_EQ(
        RunProgram({kQorscreen, numbering, "form.txt", "form.bas"}, dir.path().string()).status, 0);
    RunInBasic(dir.path().string(), "LOAD \"form.bas\":SAVE \"LISTED.BAS\",A:SYSTEM");
    std::string listed = dir.Read("LISTED.BAS");
    if (listed.ends_with('\x1A')) listed.pop_back();  // the end of file mark that PC-BASIC adds
    EXPECT_EQ(listed, dir.Read("form.bas"));
    // The listing, loaded and run, paints what the source paints (its control bytes act) and
    // deletes nothing.
    const std::vector<std::string> painted = LoadAndRunInBasic(dir.path().string(), "LISTED.BAS");
    std::vector<std::string> source;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);)
      source.push_back(line.substr(0, line.size() - 1));
    std::vector<std::string> modelled = RowsOf(PaintedByModel(source));
    for (std::string& r : modelled) r.erase(r.find_last_not_of(' ') + 1);
    EXPECT_EQ(painted, modelled);
    EXPECT_NE(std::find(painted.begin(), painted.end(), attack.substr(1)), painted.end());
    EXPECT_EQ(dir.Read("T.TXT"), "keep\r\n");
  }
}

// Rows whose PRINT statement would pass PC-BASIC's 255 characters with a line number in front:
// the statement goes on in lines of its own, and PC-BASIC loads them all and paints the rows.
TEST_F(NumberedBasic, LongStatementsGoOnInLinesThatPcBasicTakes) {
  std::string fifteen = " ";
  for (int i = 0; i < 15; ++i) fifteen += "\"1234";
  const std::string image = std::string(80, '"') + "\r\n" + fifteen + "\r\n" +
                            std::string(80, '\x01') + "\r\n" + "  " + std::string(78, '\x7F') +
                            "\r\n" + Lines(19, "", "\r\n") + std::string(80, '"') + "\r\n" +
                            fifteen + "\r\n";
  const std::vector<std::string> expected = ImageRows(image);
  for (const char* numbering : {"--number", "--number=50000,1"}) {
    const std::vector<std::string> painted = Painted(image, {numbering});
    std::istringstream lines(dir.Read("form.bas"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      EXPECT_LE(line.size(), 256u) << line;  // with its CR
    EXPECT_GT(count, 2 * 6);
    for (std::size_t r = 0; r < 25; ++r)
      EXPECT_EQ(painted[r], expected[r]) << "row " << r + 1 << " with " << numbering;
  }
}

// The unnumbered source, in which no line is longer than 253 characters (with CR LF under the 256
// that QuickBASIC's compiler refuses), run in PC-BASIC, which takes only numbered lines: each
// line as written gets a one-digit number in front (at most 255 characters then), nine of them a
// program, each program CHAIN-ing the next, which keeps the screen and the cursor; the last one
// saves the screen. Returns the 25 rows of 80 cells.
std::vector<std::string> ShownByChainedPrograms(const TempDir& dir,
                                                const std::vector<std::string>& lines) {
  constexpr std::size_t kPerProgram = 9;
  const std::size_t programs =
      std::max<std::size_t>(1, (lines.size() + kPerProgram - 1) / kPerProgram);
  for (std::size_t p = 0; p < programs; ++p) {
    std::string text;
    for (std::size_t i = 0; i < kPerProgram && p * kPerProgram + i < lines.size(); ++i) {
      const std::string line = std::to_string(i) + " " + lines[p * kPerProgram + i];
      EXPECT_LE(line.size(), 255u) << line;
      text += line + "\r\n";
    }
    text += p + 1 < programs ? "9 CHAIN \"C" + std::to_string(p + 2) + "\"\r\n"
                             : "9 DEF SEG = &HB800: BSAVE \"SCREEN.BIN\", 0, 4000: SYSTEM\r\n";
    dir.Write("C" + std::to_string(p + 1) + ".BAS", text);
  }
  TempDir home;
  const RunResult r = RunProgram({"/bin/sh", "-c",
                                  "HOME=\"$1\" exec pcbasic -q --interface=none --load=C1.BAS "
                                  "--exec=RUN",
                                  "sh", home.path().string()},
                                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  const std::string memory = dir.Read("SCREEN.BIN");
  std::vector<std::string> rows(25, std::string(80, ' '));
  for (std::size_t cell = 0; cell < 2000 && 7 + 2 * cell < memory.size(); ++cell)
    rows[cell / 80][cell % 80] = memory[7 + 2 * cell];
  return rows;
}

// Without --number, statements too long for QuickBASIC's lines go on in PRINT lines that paint
// what the whole statement paints: PC-BASIC runs the lines as written and shows what the console
// model paints for each row's PRINT statement whole.
TEST_F(NumberedBasic, UnnumberedLinesFitQuickBasicAndPaintTheSame) {
  std::string fifteen = " ";
  for (int i = 0; i < 15; ++i) fifteen += "\"1234";
  const std::vector<std::string> rows = {
      std::string(80, '"'), fifteen, std::string(700, 'w') + "\"x" + std::string(70, '\x01'),
      "  " + std::string(78, '\x7F'), std::string(60, ' ') + std::string(500, 'q') + "\"r"};
  std::string image;
  for (const std::string& row : rows) image += row + "\r\n";
  dir.Write("form.txt", image);
  const RunResult r = RunProgram({kQorscreen, "form.txt", "form.bas"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines, whole;
  std::istringstream text(dir.Read("form.bas"));
  for (std::string line; std::getline(text, line);) {
    EXPECT_LE(line.size(), 254u) << line;  // with its CR; the LF makes 255
    lines.push_back(line.substr(0, line.size() - 1));
  }
  EXPECT_GT(lines.size(), 2 * rows.size() + 6);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const int number = static_cast<int>(row) + 1;
    whole.push_back(qorscreen::BuildLocateLine(number));
    whole.push_back(*qorscreen::PrintStatement(qorscreen::SourceOfRow(number, rows[row])));
  }
  EXPECT_EQ(ShownByChainedPrograms(dir, lines), RowsOf(PaintedByModel(whole)));
}

TEST_F(NumberedBasic, SourceWithoutLineNumbersIsADirectStatement) {
  const std::vector<std::string> painted = Painted("  Name:\n  Phone:\n", {});
  EXPECT_TRUE(painted[0].starts_with("Direct statement in file")) << painted[0];
  for (const std::string& row : painted) EXPECT_EQ(row.find("Name:"), std::string::npos) << row;
}

TEST_F(NumberedBasic, MergedIntoAProgramOfTheUsers) {
  // The user's program clears the screen at line 10 and keeps its own lines below the form's.
  dir.Write("MAIN.BAS", "10 CLS\r\n20 PRINT \"main\";\r\n");
  dir.Write("form.txt", "\n\n  Name:\n");
  ASSERT_EQ(
      RunProgram({kQorscreen, "--number=100", "form.txt", "form.bas"}, dir.path().string()).status,
      0);
  const std::vector<std::string> painted =
      LoadAndRunInBasic(dir.path().string(), "MAIN.BAS", {"form.bas"});
  EXPECT_EQ(painted[0], "main");
  EXPECT_EQ(painted[2], "  Name:");
}

TEST_F(NumberedBasic, Utf8FormPaintsItsBoxes) {
  const std::string image =
      "╔═══════════╗\n"
      "║ Café Größe║\n"
      "╟───────────╢\n"
      "║ ½ ñ Ü ░▒▓ ║\n"
      "╚═══════════╝\n";
  const std::vector<std::string> painted = Painted(image, {"--utf8", "--number"});
  const std::vector<std::string> expected = {
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "\xBA Caf\x82 Gr\x94\xE1"
      "e\xBA",
      "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
      "\xBA \xAB \xA4 \x9A \xB0\xB1\xB2 \xBA",
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
  };
  for (std::size_t r = 0; r < 25; ++r)
    EXPECT_EQ(painted[r], r < expected.size() ? expected[r] : "") << "row " << r + 1;
}

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
};

TEST_F(Basic, SourcesPaintTheirImagesLiterally) {
  const std::vector<std::string> images = {
      // TAB forms, with wide and narrow indents.
      "       seven\r\n" + std::string(60, ' ') + "sixty\r\n x\r\n",
      // Rows 10 to 25; row 24 reaches column 80.
      Lines(9, "", "\r\n") + "row 10\r\n" + Lines(13, "", "\r\n") + std::string(80, '#') +
          "\r\nrow 25\r\n",
      // Double quotes, a would-be statement, and 8-bit line-drawing bytes.
      "Say \"hi\"\r\n  \"\":SYSTEM:\"\r\n\"\r\n\xC9\xCD\xCD\xBB \xBA\"\xBA\r\n",
  };
  for (const std::string& image : images) {
    const std::vector<std::string> expected = ImageRows(image);
    const std::vector<std::string> painted = BasicRowsFor(image);
    for (std::size_t r = 0; r < 25; ++r)
      EXPECT_EQ(painted[r], expected[r])
          << "row " << r + 1 << " of " << ::testing::PrintToString(image);
  }
}

}  // namespace

namespace {

// Random screen images from a seed: random rows left empty or filled, leading blanks, printable
// bytes, double quotes and 8-bit bytes, every line within 80 columns (a longer line wraps on the
// BASIC screen) and every generated line within GW-BASIC's 255 characters.
std::string RandomImage(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::string image;
  const int lines = pick(20, 30);
  for (int row = 1; row <= lines; ++row) {
    std::string line;
    if (pick(0, 3) > 0) {
      line.append(static_cast<std::size_t>(pick(0, 30)), ' ');
      const int length = pick(1, 80 - static_cast<int>(line.size()));
      int quotes = 0;
      for (int i = 0; i < length; ++i) {
        const int kind = pick(0, 9);
        if (kind == 0 && quotes < 8) {
          line += '"';
          ++quotes;
        } else if (kind == 1) {
          line += static_cast<char>(pick(0x80, 0xFE));
        } else {
          line += static_cast<char>(pick(0x20, 0x7E));
        }
      }
    }
    image += line + "\r\n";
  }
  return image;
}

class BasicRandomImages : public Basic, public ::testing::WithParamInterface<unsigned> {};

TEST_P(BasicRandomImages, PaintTheirFirst25Rows) {
  const std::string image = RandomImage(GetParam());
  const std::vector<std::string> expected = ImageRows(image);
  const std::vector<std::string> painted = BasicRowsFor(image);
  for (std::size_t r = 0; r < 25; ++r)
    EXPECT_EQ(painted[r], expected[r]) << "row " << r + 1 << ", seed " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seeds, BasicRandomImages, ::testing::Range(1u, 13u));

// A random drawing, and the places where it holds a pitfall: a byte that PRINT acts on, a row of
// letters that runs past column 80 (from column 1, or from leading blanks), a tab that takes the
// row to column 80 with letters after it, each said at the place the warning must name, its
// column as the editor shows the row. A clean
// drawing (no pitfalls asked for) has rows that end by column 80 as an editor shows them (a tab
// as blanks to the next multiple of 8 columns), row 24 and 25 reaching it at times, with quotes
// by the dozen, tabs, code page 437 bytes and the symbols of the control bytes that PRINT shows.
struct Drawing {
  std::vector<std::string> rows;
  std::set<std::pair<int, int>> pitfalls;
};

constexpr int kTabStop = 8;

// The cell after a tab that the editor shows from cell `cell`.
int AfterTab(int cell) {
  return (cell - 1) / kTabStop * kTabStop + kTabStop + 1;
}

// A row as the editor shows it: each tab as blanks up to the next multiple of 8 columns.
std::string Expanded(const std::string& row) {
  std::string cells;
  for (const char ch : row) {
    if (ch != '\t') {
      cells += ch;
      continue;
    }
    cells.append(
        static_cast<std::size_t>(AfterTab(static_cast<int>(cells.size()) + 1) - 1) - cells.size(),
        ' ');
  }
  return cells;
}

Drawing RandomDrawing(unsigned seed, bool pitfalls) {
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // 0x1A would end the image; a drawing in UTF-8 can hold its symbol.
  const std::string shown =
      "\x01\x02\x03\x04\x05\x06\x08\x0E\x0F\x10\x11\x12\x13\x14\x15"
      "\x16\x17\x18\x19\x1B\x7F";
  const std::string acting = "\x07\x0B\x0C\x1C\x1D\x1E\x1F";
  Drawing d;
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    const int kind = pick(0, 9);
    if (kind == 0) {
      d.rows.push_back(line);
      continue;
    }
    if (pitfalls && kind == 1) {  // letters past column 80
      line.append(static_cast<std::size_t>(pick(0, 1) ? 0 : pick(1, 70)), ' ');
      const int start = static_cast<int>(line.size()) + 1;
      while (line.size() < static_cast<std::size_t>(pick(81, 200))) line += char(pick('a', 'z'));
      d.pitfalls.insert({row, start == 1 ? 81 : start});
      d.rows.push_back(line);
      continue;
    }
    if (pitfalls && kind == 3) {  // a tab to column 80, and letters after it
      line.append(static_cast<std::size_t>(pick(0, 20)), ' ');
      while (line.size() < static_cast<std::size_t>(pick(72, 79))) line += char(pick('a', 'z'));
      line += '\t';
      d.pitfalls.insert({row, static_cast<int>(Expanded(line).size()) + 1});
      for (int n = pick(1, 5); n > 0; --n) line += char(pick('A', 'Z'));
      d.rows.push_back(line);
      continue;
    }
    line.append(static_cast<std::size_t>(pick(0, 30)), ' ');
    const bool toTheEnd = (row >= 24 && pick(0, 1)) || pick(0, 5) == 0;
    const int cells =
        toTheEnd ? 80 : static_cast<int>(line.size()) + pick(1, 80 - static_cast<int>(line.size()));
    int width = static_cast<int>(line.size());
    while (width < cells) {
      const int what = pick(0, 12);
      if (what == 12 && AfterTab(width + 1) - 1 <= cells && width > 0) {
        line += '\t';
        width = AfterTab(width + 1) - 1;
        continue;
      }
      if (what <= 1) {
        line += '"';
      } else if (what == 2) {
        line += static_cast<char>(pick(0x80, 0xFF));
      } else if (what == 3) {
        line += shown[static_cast<std::size_t>(pick(0, int(shown.size()) - 1))];
      } else {
        line += static_cast<char>(pick(0x21, 0x7E));
      }
      ++width;
    }
    if (pitfalls && kind == 2) {  // a byte that PRINT acts on, somewhere after the indent
      const std::size_t at = static_cast<std::size_t>(pick(0, int(line.size()) - 1));
      if (line[at] != ' ') {
        line[at] = acting[static_cast<std::size_t>(pick(0, int(acting.size()) - 1))];
        d.pitfalls.insert({row, static_cast<int>(Expanded(line.substr(0, at)).size()) + 1});
      }
    }
    d.rows.push_back(line);
  }
  return d;
}

// The places that the warnings on standard error name, "image.txt:ROW:COL: warning: ...".
std::set<std::pair<int, int>> WarnedPlaces(const std::string& err) {
  std::set<std::pair<int, int>> places;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    int row = 0, column = 0;
    char rest[16];
    if (std::sscanf(line.c_str(), "image.txt:%d:%d: %15s", &row, &column, rest) == 3 &&
        std::string(rest) == "warning:") {
      places.insert({row, column});
    } else {
      ADD_FAILURE() << "not a warning: " << line;
    }
  }
  return places;
}

// The rule of the warnings, with PC-BASIC running the files as written (all the drawings in one
// PC-BASIC, each after a CLS, its source numbered in a range of its own): every pitfall is warned
// about at its place, a clean drawing is not warned about, without a warning PC-BASIC's screen is
// the drawing as the editor shows it cell for cell, and every warning stands at a cell that
// PC-BASIC paints otherwise (or past column 80). Whatever the drawing, the screen is what the
// console's model paints for the same source, which is what decides the warnings.
TEST_F(Basic, RandomDrawingsAreWarnedAboutWhereverThePaintDiffers) {
  struct Run {
    std::string what{};
    Drawing drawing{};
    std::set<std::pair<int, int>> warned{};
    std::vector<std::string> source{};
  };
  std::vector<Run> runs;
  TempDir dir;
  // The drawings go to PC-BASIC in programs that fit its memory (about 60 KB): a new program
  // when the next drawing would take this one past 40,000 bytes of text.
  std::string program;
  std::vector<std::vector<std::string>> painted;
  const auto screens = [&](const std::string& batch) {
    for (BasicScreen& screen : ScreensOfBasic(dir.path().string(), batch))
      painted.push_back(std::move(screen.rows));
  };
  for (unsigned seed = 1; seed <= 26; ++seed) {
    for (const bool pitfalls : {false, true}) {
      Run run{.drawing = RandomDrawing(seed, pitfalls)};
      std::string image;
      for (const std::string& row : run.drawing.rows) image += row + "\r\n";
      dir.Write("image.txt", image);
      const int first = 1000 * static_cast<int>(runs.size() % 50 + 1);
      const RunResult r = RunProgram(
          {kQorscreen, "--number=" + std::to_string(first + 10) + ",1", "image.txt", "image.bas"},
          dir.path().string());
      ASSERT_EQ(r.status, 0) << r.err;
      run.what =
          "seed " + std::to_string(seed) + (pitfalls ? " with pitfalls:\n" : ", clean:\n") + r.err;
      run.warned = WarnedPlaces(r.err);
      for (const auto& place : run.drawing.pitfalls)
        EXPECT_TRUE(run.warned.contains(place))
            << "no warning at " << place.first << ":" << place.second << ", " << run.what;
      if (!pitfalls) {
        EXPECT_EQ(r.err, "") << run.what;
      }
      std::istringstream lines(dir.Read("image.bas"));
      for (std::string line; std::getline(lines, line);)
        run.source.push_back(line.substr(0, line.size() - 1));
      ASSERT_LT(run.source.size(), 900u);
      const std::string part = std::to_string(first) + " CLS\r\n" + dir.Read("image.bas") +
                               std::to_string(first + 999) + " GOSUB 60000\r\n";
      if (program.size() + part.size() > 40000 || first == 1000) {
        if (!program.empty()) screens(program);
        program.clear();
      }
      program += part;
      runs.push_back(std::move(run));
    }
  }
  if (!program.empty()) screens(program);
  ASSERT_EQ(painted.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& run = runs[i];
    const std::vector<std::string>& shown = painted[i];
    EXPECT_EQ(shown, RowsOf(PaintedByModel(run.source))) << run.what;
    std::vector<std::string> drawn;
    for (std::size_t r = 0; r < 25; ++r) {
      std::string cells = r < run.drawing.rows.size() ? Expanded(run.drawing.rows[r]) : "";
      cells.resize(std::max<std::size_t>(cells.size(), 80), ' ');
      drawn.push_back(cells);
    }
    for (const auto& [row, column] : run.warned) {
      if (column == 0) continue;  // a row as a whole
      const auto cell = static_cast<std::size_t>(column - 1);  // as the editor shows it, from 0
      if (cell >= 80) continue;
      EXPECT_NE(shown[static_cast<std::size_t>(row - 1)][cell],
                drawn[static_cast<std::size_t>(row - 1)][cell])
          << "a warning at " << row << ":" << column << " where the cell is as drawn, " << run.what;
    }
    if (!run.warned.empty()) continue;
    for (std::size_t r = 0; r < 25; ++r)
      EXPECT_EQ(shown[r], drawn[r].substr(0, 80)) << "row " << r + 1 << ", " << run.what;
  }
}

// What PRINT does with each string, control codes included, is what the console's model does:
// PC-BASIC runs each case's PRINT after a CLS, and the model the same strings on a fresh screen.
struct PrintCase {
  const char* name;
  int row, col;                    // where LOCATE puts the cursor
  std::vector<std::string> items;  // the strings PRINT takes, each a literal or one byte
  std::string before = "";         // a row written first, from column 1 of the case's row
  int beforeRow = 0;               // the row it is written on, when not the case's row
};

std::string AsBasic(const std::string& item) {
  if (item.size() == 1 && (static_cast<unsigned char>(item[0]) < 32 || item[0] == 127))
    return "CHR$(" + std::to_string(static_cast<unsigned char>(item[0])) + ")";
  return "\"" + item + "\"";
}

TEST_F(Basic, PrintPaintsAsTheConsoleModelDoes) {
  const std::string x60(60, 'x'), z80(80, 'z');
  const PrintCase cases[] = {
      {.name = "every code between two letters", .row = 10, .col = 40, .items = {}},
      {.name = "tab writes blanks", .row = 10, .col = 40, .items = {"A", "\t", "B"}, .before = x60},
      {.name = "right moves over",
       .row = 10,
       .col = 40,
       .items = {"A", "\x1c", "B"},
       .before = x60},
      {.name = "tab past the last stop", .row = 10, .col = 75, .items = {"A", "\t", "B"}},
      {.name = "tab from a stop", .row = 5, .col = 73, .items = {"\t", "B"}},
      {.name = "tab before a stop", .row = 5, .col = 72, .items = {"\t", "B"}},
      {.name = "right at the last column", .row = 10, .col = 79, .items = {"A", "\x1c", "B"}},
      {.name = "left at the first column", .row = 10, .col = 1, .items = {"\x1d", "B"}},
      {.name = "up at the top", .row = 1, .col = 5, .items = {"\x1e", "B"}},
      {.name = "down at row 24", .row = 24, .col = 5, .items = {"A", "\x1f", "B"}},
      {.name = "down at row 25", .row = 25, .col = 5, .items = {"A", "\x1f", "B"}},
      {.name = "line feed at row 24", .row = 24, .col = 5, .items = {"A", "\n", "B"}},
      {.name = "CR at row 25", .row = 25, .col = 5, .items = {"A", "\r", "B"}},
      {.name = "home and clear", .row = 12, .col = 7, .items = {"A", "\v", "B", "\f", "C"}},
      {.name = "a string too long for the row", .row = 10, .col = 75, .items = {"ABCDEFGH"}},
      {.name = "strings that fit one by one", .row = 10, .col = 75, .items = {"AB", "CDEFGH"}},
      {.name = "wrap on row 24 scrolls", .row = 24, .col = 79, .items = {"ABC"}},
      {.name = "row 24 filled", .row = 24, .col = 1, .items = {z80}},
      {.name = "row 25 filled", .row = 25, .col = 1, .items = {z80}},
      {.name = "bell", .row = 3, .col = 3, .items = {"A", "\a", "B"}},
      // After a character in column 80, and on row 25, which PRINT does not scroll.
      {.name = "too long on row 25", .row = 25, .col = 75, .items = {"ABCDEFGH"}},
      {.name = "after column 80 on row 25", .row = 25, .col = 79, .items = {"MN", "OP"}},
      {.name = "line feed on row 25", .row = 25, .col = 78, .items = {"IJK", "\n", "L"}},
      {.name = "left after column 80", .row = 10, .col = 79, .items = {"FG", "\x1d", "H"}},
      {.name = "tab after column 80", .row = 10, .col = 79, .items = {"FG", "\t", "H"}},
      {.name = "tab after column 80, row 24", .row = 24, .col = 79, .items = {"FG", "\t", "H"}},
      {.name = "tab after column 80, row 25", .row = 25, .col = 79, .items = {"FG", "\t"}},
      {.name = "tab at column 80, row 25", .row = 25, .col = 80, .items = {"\t", "H"}},
      {.name = "right after column 80", .row = 11, .col = 79, .items = {"FG", "\x1c", "H"}},
      {.name = "right after column 80, row 24", .row = 24, .col = 79, .items = {"FG", "\x1c", "H"}},
      {.name = "right at column 80, row 24", .row = 24, .col = 80, .items = {"\x1c", "H"}},
      {.name = "right at column 80", .row = 11, .col = 80, .items = {"\x1c", "H"}},
      {.name = "right on row 25", .row = 25, .col = 79, .items = {"F", "\x1c", "H", "I"}},
      {.name = "right, left after column 80, row 25",
       .row = 25,
       .col = 79,
       .items = {"FG", "\x1c", "\x1d", "H"}},
      {.name = "up after column 80, row 25", .row = 25, .col = 79, .items = {"FG", "\x1e", "H"}},
      {.name = "down after column 80, row 25", .row = 25, .col = 79, .items = {"FG", "\x1f", "H"}},
      {.name = "row 25 wide", .row = 25, .col = 40, .items = {std::string(50, 't'), "u"}},
      // A form feed clears rows 1 to 24 only, from any row: row 25 keeps its text.
      {.name = "form feed on row 25",
       .row = 25,
       .col = 5,
       .items = {"X", "\f", "Y"},
       .before = "abc"},
      {.name = "form feed keeps row 25",
       .row = 10,
       .col = 5,
       .items = {"X", "\f", "Y"},
       .before = "r25",
       .beforeRow = 25},
      // Left from column 1 goes up to the end of the row above, except from row 25.
      {.name = "left at row 25, column 1", .row = 25, .col = 1, .items = {"\x1d", "Y"}},
      {.name = "left at row 25 after text",
       .row = 25,
       .col = 1,
       .items = {"ab", "\x1d", "\x1d", "\x1d", "Y"}},
      {.name = "left at row 24, column 1", .row = 24, .col = 1, .items = {"\x1d", "Y"}},
      {.name = "left at row 2, column 1", .row = 2, .col = 1, .items = {"\x1d", "Y"}},
      // Right after text that wrapped from row 24, and at the end of the last row it reached.
      {.name = "right after a wrap from row 24",
       .row = 24,
       .col = 1,
       .items = {std::string(85, 'a'), "\x1c", "H"}},
      {.name = "right at the end of a wrap from row 24",
       .row = 24,
       .col = 1,
       .items = {std::string(160, 'a'), "\x1c", "H"}},
      {.name = "right at the end of a wrap from row 23",
       .row = 23,
       .col = 1,
       .items = {std::string(160, 'a'), "\x1c", "H"}},
      {.name = "right after a wrap from row 24, then left",
       .row = 24,
       .col = 1,
       .items = {std::string(160, 'a'), "\x1c", "\x1d", "H"}},
      // Right from column 80 goes on to column 1 of the next row: a tab or a left counts from
      // there.
      {.name = "right at column 80, then a tab",
       .row = 10,
       .col = 80,
       .items = {"\x1c", "\t", "H"}},
      {.name = "right at column 80 of row 1, then a tab",
       .row = 1,
       .col = 80,
       .items = {"\x1c", "\t", "H"}},
      {.name = "right at column 80, then left",
       .row = 10,
       .col = 80,
       .items = {"\x1c", "\x1d", "H"}},
      {.name = "right at column 80, row 24, then a tab",
       .row = 24,
       .col = 80,
       .items = {"\x1c", "\t", "H"}},
      {.name = "right at column 80, row 25, then a tab",
       .row = 25,
       .col = 80,
       .items = {"\x1c", "\t", "H"}},
      {.name = "right at column 79, then a tab", .row = 3, .col = 79, .items = {"\x1c", "\t", "H"}},
      {.name = "left after column 80 on row 25",
       .row = 25,
       .col = 79,
       .items = {"FG", "\x1d", "H"}},
  };
  std::string program;
  int line = 10;
  std::vector<console::Screen> models;
  for (const PrintCase& c : cases) {
    std::vector<std::string> items = c.items;
    if (items.empty())  // every byte from 1 to 31 and 127 as printed text
      for (int code = 1; code <= 127; code = code == 31 ? 127 : code + 1)
        items.insert(items.end(), {"a", std::string(1, static_cast<char>(code))});
    std::string statement = std::to_string(line++) + " CLS: LOCATE 1, 1: PRINT \"top\";";
    const int beforeRow = c.beforeRow > 0 ? c.beforeRow : c.row;
    if (!c.before.empty())
      statement +=
          ": LOCATE " + std::to_string(beforeRow) + ", 1: PRINT " + AsBasic(c.before) + ";";
    statement += ": LOCATE " + std::to_string(c.row) + ", " + std::to_string(c.col);
    program += statement + "\r\n";
    // One PRINT statement per string paints as one PRINT of them all, and keeps lines short.
    for (const std::string& item : items)
      program += std::to_string(line++) + " PRINT " + AsBasic(item) + ";\r\n";
    program += std::to_string(line++) + " GOSUB 60000\r\n";
    console::Screen model;
    model.Place(1, 1, {}, {}, {});
    model.Write("top");
    if (!c.before.empty()) {
      model.Place(beforeRow, 1, {}, {}, {});
      model.Write(c.before);
    }
    model.Place(c.row, c.col, {}, {}, {});
    for (const std::string& item : items) model.Print(item);
    models.push_back(model);
  }
  const TempDir dir;
  { std::ofstream("/tmp/p2/prog.bas", std::ios::binary) << program; }
  const std::vector<BasicScreen> screens = ScreensOfBasic(dir.path().string(), program);
  ASSERT_EQ(screens.size(), std::size(cases));
  for (std::size_t i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const console::Screen& model = models[i];
    for (int r = 1; r <= 25; ++r) {
      std::string row;
      for (int col = 1; col <= 80; ++col) row += static_cast<char>(model.At(r, col).ch);
      EXPECT_EQ(screens[i].rows[static_cast<std::size_t>(r - 1)], row) << "row " << r;
    }
    // Every byte of the screen's memory: the characters above, and each cell's attribute.
    std::string memory;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col)
        memory.append(1, static_cast<char>(model.At(r, col).ch))
            .append(1, static_cast<char>(model.At(r, col).attr));
    EXPECT_EQ(screens[i].memory, memory);
    // PC-BASIC tells the place after a character in the last column as the next row's first.
    const console::CursorState& cursor = model.Cursor();
    if (cursor.col <= 80) {
      EXPECT_EQ(screens[i].row, cursor.row);
      EXPECT_EQ(screens[i].col, cursor.col);
    }
  }
}

}  // namespace
