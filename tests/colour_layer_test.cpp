// The colour layer: its text read into every cell's colours, each fault at its place, and the
// rows planned with COLOR, held against a model of the screen that the steps paint.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "colour_layer_text.h"
#include "colour_paint.h"
#include "colour_rows.h"
#include "convert.h"
#include "screen.h"

namespace qorscreen {
namespace {

// A legend and the grid lines before it.
std::string Layer(const std::vector<std::string>& grid, const std::string& legend) {
  std::string text;
  for (const std::string& line : grid) text += line + "\n";
  return text + "legend\n" + legend;
}

TEST(ColourLayerText, GivesEveryCellItsKeysColoursOrTheDefault) {
  const ColourLayerRead read = ParseColourLayer(
      "BBB\r\n b\n\n  c\nlegend\r\n# comment\n\n B 15 1\nb\t3 0\nc 23 8\ndefault 2 5\n", "f.col");
  ASSERT_TRUE(read.faults.empty()) << read.faults.front().detail();
  const ColourLayer& layer = read.colours.layer;
  const Colours fallback{2, 5};
  EXPECT_EQ(layer.fallback, fallback);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(layer.cells[0][c], (c < 3 ? Colours{15, 1} : fallback));
  EXPECT_EQ(layer.cells[1][0], fallback);  // a blank key
  EXPECT_EQ(layer.cells[1][1], (Colours{3, 0}));
  EXPECT_EQ(layer.cells[3][2], (Colours{23, 8}));
  for (int r = 4; r < 25; ++r) EXPECT_EQ(layer.cells[r][0], fallback);  // rows past the grid
  EXPECT_EQ(read.colours.keyed[0], 3);
  EXPECT_EQ(read.colours.keyed[2], 0);  // an empty line holds the drawing to nothing
  // Without a default: 7 on 0; a file of no grid at all colours nothing.
  EXPECT_EQ(ParseColourLayer("legend\n", "f").colours.layer, ColourLayer{});
  EXPECT_EQ(ParseColourLayer("", "f").colours.layer, ColourLayer{});
}

TEST(ColourLayerText, EveryFaultIsAnErrorAtItsPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::tuple<int, int, ErrorCode, std::string>> faults;  // line, column, code, detail
  };
  const std::string tooMany = [] {
    std::string grid;
    for (int i = 0; i < 26; ++i) grid += "a\n";
    return grid + "legend\na 1 2\n";
  }();
  const Case cases[] = {
      {"a key not in the legend",
       Layer({"aab", " x"}, "a 1 2\n"),
       {{1, 3, kSubscriptOutOfRange, "key 'b' is not in the legend"},
        {2, 2, kSubscriptOutOfRange, "key 'x' is not in the legend"}}},
      {"no legend line",
       "ab\n",
       {{1, 1, kSubscriptOutOfRange, "key 'a' is not in the legend: no line reads 'legend'"},
        {1, 2, kSubscriptOutOfRange, "key 'b' is not in the legend: no line reads 'legend'"}}},
      {"a colour out of range",
       Layer({"a"}, "a 32 0\nb 0 16\nc -1 0\n"),
       {{3, 3, kIllegalFunctionCall, "colour 32 is out of range: the foreground is 0 to 31"},
        {4, 5, kIllegalFunctionCall, "colour 16 is out of range: the background is 0 to 15"},
        {5, 3, kIllegalFunctionCall, "colour -1 is out of range: the foreground is 0 to 31"}}},
      {"a colour that is no number",
       Layer({}, "a x 0\nb 1 2b\n"),
       {{2, 3, kTypeMismatch, "the foreground is 0 to 31, not 'x'"},
        {3, 5, kTypeMismatch, "the background is 0 to 15, not '2b'"}}},
      {"a legend line of other than three words",
       Layer({}, "a 1\nb 1 2 3\n"),
       {{2, 4, kTypeMismatch, "a legend entry is KEY FOREGROUND BACKGROUND, three words"},
        {3, 7, kTypeMismatch, "a legend entry is KEY FOREGROUND BACKGROUND, three words"}}},
      {"a key that is no one character",
       Layer({}, "ab 1 2\nDefault 1 2\n"),
       {{2, 1, kTypeMismatch,
         "a key is one printable character other than the blank and '#', or 'default'"},
        {3, 1, kTypeMismatch,
         "a key is one printable character other than the blank and '#', or 'default'"}}},
      {"a key or the default given twice",
       Layer({}, "a 1 2\ndefault 1 2\n  a 3 4\ndefault 0 0\n"),
       {{4, 3, kDuplicateDefinition, "key 'a' is given on line 2 already"},
        {5, 1, kDuplicateDefinition, "the default is given on line 3 already"}}},
      {"bytes that are not ASCII text",
       Layer({"a\xC3\xA9"}, "a 1 2\n# \x01\n"),
       {{1, 2, kTypeMismatch, "byte 195 is not ASCII: the layer is ASCII text"},
        {1, 3, kTypeMismatch, "byte 169 is not ASCII: the layer is ASCII text"},
        {4, 3, kTypeMismatch, "control byte 1 in the layer"}}},
      {"a tab in the grid",
       Layer({"a\ta"}, "a 1 2\n"),
       {{1, 2, kTypeMismatch,
         "a tab in the grid: each cell takes one character, a blank for the default"}}},
      {"a key past column 80, and '#' as a key",
       Layer({std::string(80, 'a') + "a", "#"}, "a 1 2\n"),
       {{1, 81, kSubscriptOutOfRange, "a key past column 80: the screen has 80 columns"},
        {2, 1, kSubscriptOutOfRange, "key '#' is not in the legend"}}},
      {"more than 25 grid lines",
       tooMany,
       {{26, 1, kSubscriptOutOfRange,
         "the grid has more than 25 lines: the screen has 25 rows, and a line that reads "
         "'legend' ends the grid"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ColourLayerRead read = ParseColourLayer(c.text, "form.col");
    ASSERT_EQ(read.faults.size(), c.faults.size());
    for (std::size_t i = 0; i < c.faults.size(); ++i) {
      const auto& [line, column, code, detail] = c.faults[i];
      const Failure& f = read.faults[i];
      EXPECT_EQ(f.file(), "form.col");
      EXPECT_EQ(std::make_tuple(f.row(), f.column(), f.code(), f.detail()),
                std::make_tuple(line, column, code, detail));
    }
  }
  // Blanks past column 80 are no keys, and a blank grid line holds no key.
  EXPECT_TRUE(
      ParseColourLayer(Layer({std::string(80, 'a') + "   "}, "a 1 2\n"), "f").faults.empty());
}

// Listens to the conversion: its warnings and errors.
struct Heard final : Findings {
  void Warn(const Warning& w) override { warnings.push_back(w); }
  void Fault(const CharacterFault&, std::string_view, int) override {}
  void Error(const Failure& e) override { errors.push_back(e); }
  std::vector<Warning> warnings;
  std::vector<Failure> errors;
};

Image ImageOf(const std::vector<std::string>& rows, std::optional<DrawnColours> colours = {}) {
  Image image{.name = "form.txt", .rows = rows};
  image.colours = std::move(colours);
  return image;
}

DrawnColours ColoursOf(const std::string& text) {
  ColourLayerRead read = ParseColourLayer(text, "form.col");
  EXPECT_TRUE(read.faults.empty()) << read.faults.front().detail();
  return read.colours;
}

TEST(ColourConversion, ALayerThatColoursNothingGivesThePlainSource) {
  const std::vector<std::string> rows = {"Title", "", "   Name: ___", "  \"quoted\"\tand tab",
                                         std::string(80, '#')};
  for (const bool numbered : {false, true}) {
    const Options options{.lineNumbers = numbered};
    Heard plain, coloured;
    const Conversion a = Convert(ImageOf(rows), "out", options, plain);
    const Conversion b =
        Convert(ImageOf(rows, ColoursOf(Layer({"ddddd", "", "   dddddddddd  "}, "d 7 0\n"))), "out",
                options, coloured);
    EXPECT_EQ(b.lines, a.lines);
    EXPECT_EQ(b.colourStatements, 0);
  }
}

// The statements' own reading: the COLOR lines of a source.
int ColourLines(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& line : lines) count += line.find("COLOR ") != std::string::npos;
  return count;
}

TEST(ColourConversion, SetsColoursOnlyWhereTheAttributeChangesAndGivesThemBack) {
  // A bar of blanks, labels and fields; a gap of default blanks between two cells in one colour,
  // which is jumped over rather than painted in 7 on 0; 15,9 paints as 15,1.
  const std::vector<std::string> rows = {"", " Name:  ____", "ab   cd"};
  const DrawnColours colours = ColoursOf(
      Layer({"BBBBBBBBBB", " lllll  ffff", "ll   ll"}, "B 15 1\nb 15 9\nl 14 0\nf 11 4\n"));
  Heard heard;
  const Conversion c = Convert(ImageOf(rows, colours), "out", {}, heard);
  ASSERT_FALSE(c.failure);
  EXPECT_TRUE(heard.warnings.empty());
  const std::vector<std::string> expected = {
      "LOCATE  1,1", "COLOR 15,1",    "PRINT \"          \";",
      "LOCATE  2,2", "COLOR 14,0",    "PRINT \"Name:\";",
      "LOCATE  2,9", "COLOR 11,4",    "PRINT \"____\";",
      "LOCATE  3,1", "COLOR 14,0",    "PRINT \"ab\";",
      "LOCATE  3,6", "PRINT \"cd\";", "COLOR 7,0"};
  EXPECT_EQ(c.lines, expected);
  EXPECT_EQ(c.colourStatements, 5);
}

// Random drawings and layers, planned and painted on the screen model: with no warning, every
// cell's character and attribute is the drawing's and its layer's; no COLOR leaves the
// attribute as it was; the source gives 7 on 0 back at its end.
TEST(ColourConversion, RandomLayersPaintAsDrawnOnTheModel) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    std::vector<std::string> rows(25), grid(25);
    for (int r = 0; r < 25; ++r) {
      if (pick(0, 4) == 0) continue;
      std::string& row = rows[r];
      row.append(static_cast<std::size_t>(pick(0, 20)), ' ');
      const int end = pick(static_cast<int>(row.size()) + 1, 80);
      while (static_cast<int>(row.size()) < end)
        row += pick(0, 3) == 0 ? ' ' : char(pick('!', '~'));
      std::string& keys = grid[r];
      while (keys.size() < 80 && (keys.size() < row.size() || pick(0, 3) > 0))
        keys.append(static_cast<std::size_t>(pick(1, 12)), "  abcdefg"[pick(0, 8)]);
      if (keys.size() > 80) keys.resize(80);
    }
    std::string legend;
    for (char key = 'a'; key <= 'g'; ++key) {
      int fg = pick(0, 31), bg = pick(0, 7);
      if ((fg & 15) == bg) fg ^= 1;  // visible text: this test wants no warning
      legend += std::string(1, key) + " " + std::to_string(fg) + " " + std::to_string(bg) + "\n";
    }
    if (pick(0, 2) == 0)
      legend += "default " + std::to_string(pick(8, 15)) + " " + std::to_string(pick(1, 7)) + "\n";
    const DrawnColours colours = ColoursOf(Layer(grid, legend));
    Heard heard;
    const Conversion painted = Convert(ImageOf(rows, colours), "", {}, heard, Make::kPaint);
    ASSERT_FALSE(painted.failure) << seed;
    console::Screen screen;
    screen.Clear();
    console::Attr inForce = 0x07;
    for (const PaintStep& step : painted.steps)
      if (step.kind == PaintStep::Kind::kColour) {
        EXPECT_NE(PaintedAttr(step.colours), inForce)
            << "a COLOR that changes nothing, seed " << seed;
        inForce = PaintedAttr(step.colours);
      }
    EXPECT_EQ(inForce, 0x07) << seed;
    PaintSteps(painted.steps, screen);
    EXPECT_TRUE(heard.warnings.empty()) << seed;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const std::string& row = rows[static_cast<std::size_t>(r - 1)];
        const char ch =
            c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : ' ';
        const Colours want = colours.layer.cells[r - 1][c - 1];
        ASSERT_EQ(screen.At(r, c),
                  (console::Cell{static_cast<std::uint8_t>(ch),
                                 console::MakeAttr(want.foreground, want.background)}))
            << "row " << r << ", column " << c << ", seed " << seed;
      }
  }
}

TEST(ColourConversion, WarnsOfRunsThatCannotShowAsDrawn) {
  // Row 1: a bright background across columns 3 to 6, then one cell of another; row 2: text in
  // its own background's colour (blanks between its letters in the run), and a blinking
  // foreground on a background of its own colour.
  const std::vector<std::string> rows = {"  abcdef", "xy z  w"};
  const DrawnColours colours =
      ColoursOf(Layer({"  bbbbc ", "hhhh  k"}, "b 15 9\nc 0 12\nh 4 4\nk 17 1\n"));
  Heard heard;
  const Image image = ImageOf(rows, colours);  // the warnings name its layer
  ASSERT_FALSE(Convert(image, "out", {}, heard).failure);
  std::vector<std::string> said;
  for (const Warning& w : heard.warnings)
    said.push_back(std::string(w.file) + ":" + std::to_string(w.row) + ":" +
                   std::to_string(w.column) + ": " + WarningText(w));
  const std::vector<std::string> expected = {
      "form.col:1:3: background 9 is painted as 1: COLOR has no bright backgrounds (columns 3 to "
      "6)",
      "form.col:1:7: background 12 is painted as 4: COLOR has no bright backgrounds",
      "form.col:2:1: text in colour 4 on background 4 does not show (columns 1 to 4)",
      "form.col:2:7: text in colour 1 on background 1 does not show",
  };
  EXPECT_EQ(said, expected);
}

TEST(ColourConversion, ADrawnRowPastItsGridLineIsAnErrorAtTheFirstMissingColumn) {
  const std::vector<std::string> rows = {"Name: ____", "\tx", "short"};
  const DrawnColours colours = ColoursOf(Layer({"aaaa", "a", "aaaaaaaaaaaaa"}, "a 1 2\n"));
  Heard heard;
  const Conversion c = Convert(ImageOf(rows, colours), "out", {}, heard);
  ASSERT_TRUE(c.failure);
  EXPECT_EQ(
      std::make_tuple(c.failure->file(), c.failure->row(), c.failure->column(), c.failure->code()),
      std::make_tuple(std::string("form.col"), 1, 5, kSubscriptOutOfRange));
  EXPECT_EQ(c.failure->detail(),
            "the grid line ends at column 4, the drawing's row at column 10: each of its cells "
            "takes a key, a blank for the default");
  // The tab's row is 9 cells wide, as an editor shows it.
  ASSERT_EQ(heard.errors.size(), 1u);
  EXPECT_EQ(std::make_tuple(heard.errors[0].row(), heard.errors[0].column()),
            std::make_tuple(2, 2));
  EXPECT_TRUE(c.lines.empty());
}

TEST(ColourConversion, NumberedLinesStayWithin255Characters) {
  // Every cell a colour of its own in rows of quotes, which make the longest PRINT items.
  std::vector<std::string> rows(25, std::string(80, '"'));
  rows[24] = std::string(80, 'x');
  std::vector<std::string> grid(25);
  for (auto& line : grid)
    for (int c = 0; c < 80; ++c) line += c % 10 < 5 ? 'a' : 'b';
  const DrawnColours colours = ColoursOf(Layer(grid, "a 14 1\nb 3 0\n"));
  Heard heard;
  const Conversion c = Convert(ImageOf(rows, colours), "out", {.lineNumbers = true}, heard);
  ASSERT_FALSE(c.failure);
  for (const std::string& line : c.lines) EXPECT_LE(line.size(), kLongestNumberedLine) << line;
  EXPECT_EQ(ColourLines(c.lines), 25 * 16 + 1);
}

}  // namespace
}  // namespace qorscreen
