// The warnings about the paint: each place where the BASIC would not paint the drawing as drawn,
// and none for a drawing it paints exactly.
#include <gtest/gtest.h>

#include "generator.h"
#include "source_model.h"

namespace qorscreen {
namespace {

using Rows = std::vector<std::string>;

struct Said {
  int row, column;
  std::string text;
  bool operator==(const Said&) const = default;
};

void PrintTo(const Said& s, std::ostream* os) {
  *os << s.row << ':' << s.column << ": " << s.text;
}

std::vector<Said> SaidFor(const Rows& rows, const Options& options = {}) {
  std::vector<Said> said;
  for (const Warning& w : WarningsFor(rows, options)) said.push_back({w.row, w.column, w.text});
  return said;
}

// A drawing whose rows are given from row, the ones before it blank.
Rows From(int row, Rows rows) {
  rows.insert(rows.begin(), static_cast<std::size_t>(row - 1), "");
  return rows;
}

// The warning for a control byte that PRINT acts on.
std::string Acts(const char* what) {
  return std::string(what) + " instead of showing a character";
}

TEST(PaintWarnings, EachPlaceWherePrintPaintsOtherwise) {
  struct Case {
    const char* name;
    Rows rows;
    std::vector<Said> said;
    Options options = {};
  };
  const std::string x85(85, 'x');
  const Case cases[] = {
      {.name = "a row past column 80 wraps at its 81st character",
       .rows = From(3, {x85}),
       .said = {{3, 81, "text past column 80 wraps onto row 4"}}},
      {.name = "a string that starts in the row and runs past its end moves whole",
       .rows = From(3, {std::string(70, ' ') + "abcdefghijklmn"}),
       .said = {{3, 71, "text running past column 80 moves to row 4 as a whole"}}},
      {.name = "a string after a quote item runs past the end",
       .rows = {std::string(76, 'a') + "\"bcdef"},
       .said = {{1, 78, "text running past column 80 moves to row 2 as a whole"}}},
      {.name = "a TAB past column 80 counts from column 1 again",
       .rows = {std::string(85, ' ') + "x"},
       .said = {{1, 86, "text past column 80 is painted at column 6 instead"}}},
      {.name = "wrapping on row 24 scrolls; row 25 does not wrap",
       .rows = From(24, {x85, x85}),
       .said = {{24, 81, "text past column 80 wraps and scrolls the screen up one row"},
                {25, 81,
                 "text past column 80 is painted over column 80: PRINT does not leave row 25"}}},
      {.name = "a string too long for the rest of row 25 stays there",
       .rows = From(25, {std::string(70, ' ') + "abcdefghijklmn"}),
       .said = {{25, 81,
                 "text past column 80 is painted over column 80: PRINT does not leave row 25"}}},
      {.name = "moving whole from row 24 scrolls",
       .rows = From(24, {std::string(79, ' ') + "ab"}),
       .said = {{24, 80,
                 "text running past column 80 moves to a new row and scrolls the screen up one "
                 "row"}}},
      {.name = "each control byte that PRINT acts on",
       .rows = {"a\tb\x07", "c\x0B", "\x0C", "d\x1C\x1D", "\x1E\x1F"},
       .said = {{1, 2, Acts("tab (byte 9) moves the cursor to the next tab stop")},
                {1, 4, Acts("bell (byte 7) rings")},
                {2, 2, Acts("byte 11 moves the cursor home")},
                {3, 1, Acts("form feed (byte 12) clears the screen")},
                {4, 2, Acts("byte 28 moves the cursor right")},
                {4, 3, Acts("byte 29 moves the cursor left")},
                {5, 1, Acts("byte 30 moves the cursor up")},
                {5, 2, Acts("byte 31 moves the cursor down")}}},
      // Once a row's scroll is said, the rest of the row is not painted further: what follows
      // is said for each control byte, without its scroll.
      {.name = "line ends in the text, one scrolling from row 24",
       .rows = From(23, {"a\nb", "c\n\rd"}),
       .said = {{23, 2, Acts("line feed (byte 10) ends the line")},
                {24, 2, Acts("line feed (byte 10) ends the line") +
                            ", and scrolls the screen up one row"},
                {24, 3, Acts("carriage return (byte 13) ends the line")}}},
      // A tab moves the rest of the row: that is not said again, but a scroll it leads to is
      // (here the text after it no longer fits and moves whole).
      {.name = "a tab that pushes text past column 80 on row 24",
       .rows = From(24, {std::string("\t").append(79, 'x')}),
       .said = {{24, 1, Acts("tab (byte 9) moves the cursor to the next tab stop")},
                {24, 2, "printing this scrolls the screen up one row"}}},
      {.name = "a --utf8 drawing whose character is a byte PRINT acts on",
       .rows = {"\xE2\x95\x91\xE2\x96\xBC\xE2\x95\x91"},  // ║▼║
       .said = {{1, 2, Acts("byte 31 moves the cursor down")}},
       .options = {.utf8Image = true}},
      {.name = "UTF-8 read without --utf8",
       .rows = {"Name:", "  Caf\xC3\xA9 \xE2\x95\x94"},
       .said = {{2, 6,
                 "the image is UTF-8 text, read here as code page 437 bytes: convert it with "
                 "--utf8"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(SaidFor(c.rows, c.options), c.said) << c.name;
}

// Drawings that the BASIC paints cell for cell as drawn: nothing is said.
TEST(PaintWarnings, NoneForADrawingPaintedAsDrawn) {
  const std::string y80(80, 'y');
  const Rows clean[] = {
      {"Add customers", "", "    2. Name", "   ", "  4. City   "},
      // Rows that end in column 80, at the bottom as well: the cursor waits after column 80
      // until the next LOCATE.
      From(23, {y80, y80, y80}),
      {std::string(79, ' ') + "z"},
      // Quotes, symbols of control bytes that PRINT shows (1-6, 8, 14-27, 127), 8-bit bytes.
      {"Say \"hi\" \x01\x02\x03\x04\x05\x06\x08\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       "\x1A\x1B\x7F \xC9\xCD\xBB \xB0\xB1\xB2\xDB \xFF", std::string(80, '"')},
      // A code page 437 drawing is no UTF-8 text.
      {"\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
  };
  for (const Rows& rows : clean) {
    EXPECT_EQ(SaidFor(rows), std::vector<Said>{}) << ::testing::PrintToString(rows);
    // And the model paints it so, as the rule says.
    std::vector<std::string> expected = rows;
    expected.resize(25);
    for (std::string& row : expected) row.resize(80, ' ');
    EXPECT_EQ(RowsOf(PaintedByModel(GenerateSource(rows, {}))), expected);
  }
  EXPECT_EQ(SaidFor({"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"}, {.utf8Image = true}),
            std::vector<Said>{});
}

}  // namespace
}  // namespace qorscreen
