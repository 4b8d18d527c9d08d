// Whole images through the generator in process: the rows in, the source lines out, or the
// numbered error with the row and column it names.
#include <gtest/gtest.h>

#include "codes.h"
#include "errors.h"
#include "generator.h"
#include "source_model.h"

namespace qorscreen {
namespace {

using Lines = std::vector<std::string>;

struct SourceCase {
  const char* name;
  Lines rows;
  Lines source;
  Options options = {};
};

const Options kNumbered{.lineNumbers = true};
const Options kUtf8{.utf8Image = true};

TEST(GenerateSource, RowsInSourceOut) {
  const SourceCase cases[] = {
      {.name = "WorkedExample",
       .rows = {"Add customers", "", "    2. Name", "   ", "  4. City   "},
       .source = {"LOCATE  1,1", "PRINT \"Add customers\";", "LOCATE  3,1",
                  "PRINT TAB( 5);\"2. Name\";", "LOCATE  5,1", "PRINT TAB( 3);\"4. City\";"}},
      {.name = "NoRows", .rows = {}, .source = {}},
      {.name = "BlankRowsOnly", .rows = {"", "   ", ""}, .source = {}},
      {.name = "TabIsNoBlank",
       .rows = {"\tx"},
       .source = {"LOCATE  1,1", "PRINT CHR$(9);\"x\";"}},
      {.name = "Numbered",
       .rows = {"", "x"},
       .source = {"10 LOCATE  2,1", "20 PRINT \"x\";"},
       .options = kNumbered},
      {.name = "NumberedFromZeroByOne",
       .rows = {"a", "b"},
       .source = {"0 LOCATE  1,1", "1 PRINT \"a\";", "2 LOCATE  2,1", "3 PRINT \"b\";"},
       .options = {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 1}},
      // The last number that fits is 65529.
      {.name = "NumberedToTheLast",
       .rows = {"a"},
       .source = {"65519 LOCATE  1,1", "65529 PRINT \"a\";"},
       .options = {.lineNumbers = true, .firstLineNumber = 65519}},
      {.name = "Utf8ByteOrderMark",
       .rows = {"\xEF\xBB\xBF\xE2\x95\x94"},
       .source = {"LOCATE  1,1", "PRINT \"\xC9\";"},
       .options = kUtf8},
      // Without --utf8 the bytes stay as they are, the mark included.
      {.name = "BytesWithoutUtf8",
       .rows = {"\xEF\xBB\xBF\xE2\x95\x94"},
       .source = {"LOCATE  1,1", "PRINT \"\xEF\xBB\xBF\xE2\x95\x94\";"}},
      // A converted character may be a byte the source cannot hold in a string: the glyphs of
      // LF, CR and Ctrl-Z.
      {.name = "Utf8GlyphsOfLineEndsAndCtrlZ",
       .rows = {"a\xE2\x97\x99\xE2\x99\xAA\xE2\x86\x92"},
       .source = {"LOCATE  1,1", "PRINT \"a\";CHR$(10);CHR$(13);CHR$(26);"},
       .options = kUtf8},
  };
  for (const SourceCase& c : cases)
    EXPECT_EQ(GenerateSource(c.rows, c.options), c.source) << c.name;
}

TEST(GenerateSource, OnlyTheFirst25RowsCount) {
  Lines rows(30, "x");
  const Lines source = GenerateSource(rows, {});
  ASSERT_EQ(source.size(), 50u);
  EXPECT_EQ(source[48], "LOCATE  25,1");
  // The same rows a row at a time, as the conversion reads them, give the same lines.
  SourceGenerator generator({});
  Lines byRow;
  for (int row = 1; row <= 25; ++row)
    for (const std::string& line : generator.Row(row, rows[static_cast<std::size_t>(row) - 1]))
      byRow.push_back(line);
  EXPECT_EQ(byRow, source);
}

struct FaultCase {
  const char* name;
  Lines rows;
  ErrorCode code;
  int row = 0;
  int column = 0;
  Options options = {};
};

TEST(GenerateSource, FailuresSayWhere) {
  const std::string longest(32767 - std::string("PRINT \"\";").size(), 'a');
  const FaultCase cases[] = {
      {.name = "NotInCodePage437",
       .rows = {"ok", "", "5 \xE2\x82\xAC"},
       .code = kTypeMismatch,
       .row = 3,
       .column = 3,
       .options = kUtf8},
      // A byte-order mark is one only at the start of the file.
      {.name = "ByteOrderMarkPastTheFirstRow",
       .rows = {"a", "\xEF\xBB\xBF"},
       .code = kTypeMismatch,
       .row = 2,
       .column = 1,
       .options = kUtf8},
      {.name = "NotUtf8",
       .rows = {"\xFF"},
       .code = kTypeMismatch,
       .row = 1,
       .column = 1,
       .options = kUtf8},
      {.name = "StatementTooLong",
       .rows = {"", longest + "a"},
       .code = kIllegalFunctionCall,
       .row = 2},
      // The numbers run out for the output, not for a row: no row is named.
      {.name = "LineNumbersRunOut",
       .rows = {"a", "b"},
       .code = kOverflow,
       .options = {.lineNumbers = true, .firstLineNumber = 65520, .lineNumberStep = 5}},
  };
  for (const FaultCase& c : cases) {
    try {
      GenerateSource(c.rows, c.options);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Failure& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.row(), c.row) << c.name;
      EXPECT_EQ(e.column(), c.column) << c.name;
      EXPECT_EQ(e.file(), "") << c.name;  // the conversion names the file
    }
  }
  EXPECT_EQ(GenerateSource({longest}, {}).back().size(), 32767u);
}

// With --number no line is longer than a line-numbered BASIC takes: a PRINT statement that would
// pass it goes on in PRINT statements of their own lines, each ending in ";", which paint what
// the whole statement paints, cursor included.
TEST(GenerateSource, NumberedLinesFitTheLineBuffer) {
  std::string quotesAndNumbers = " ";
  for (int i = 0; i < 15; ++i) quotesAndNumbers.append(1, '"').append(std::to_string(10000 + i));
  const std::vector<Lines> images = {
      {std::string(80, '"')},
      {quotesAndNumbers, quotesAndNumbers},
      {std::string(300, 'w')},
      {"    " + std::string(500, 'v'), std::string(20, 'x') + '"' + std::string(250, 'q')},
      {std::string(80, '\x01'), std::string(70, ' ') + std::string(200, 'e') + "\t\"x"},
      {std::string(100, ' ') + std::string(77, 'f') + "\"" + std::string(400, 'g')},
      // From row 24, where the text scrolls the screen as it wraps.
      {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
       "", std::string(650, 's') + "\"t", "   " + std::string(300, 'u') + "\"v"},
  };
  for (const Options& numbered : {Options{.lineNumbers = true},
                                  Options{.lineNumbers = true, .firstLineNumber = 9000,
                                          .lineNumberStep = 1},
                                  Options{.lineNumbers = true, .firstLineNumber = 10000,
                                          .lineNumberStep = 3}}) {
    for (const Lines& rows : images) {
      const std::string what = ::testing::PrintToString(rows).substr(0, 60) + ", from " +
                               std::to_string(numbered.firstLineNumber);
      const Lines lines = GenerateSource(rows, numbered);
      for (const std::string& line : lines) EXPECT_LE(line.size(), 255u) << what << ": " << line;
      std::size_t printLines = 0, rowsDrawn = 0;
      for (const std::string& line : lines) printLines += line.find(" PRINT ") != std::string::npos;
      for (const std::string& row : rows) rowsDrawn += !row.empty();
      EXPECT_GT(printLines, rowsDrawn) << what;
      const console::Screen whole = PaintedByModel(GenerateSource(rows, {}));
      const console::Screen split = PaintedByModel(lines);
      EXPECT_EQ(RowsOf(split), RowsOf(whole)) << what;
      EXPECT_EQ(split.Cursor().row, whole.Cursor().row) << what;
      EXPECT_EQ(split.Cursor().col, whole.Cursor().col) << what;
    }
  }
  // The longest row of quotes, which one PRINT line could not hold at all.
  const std::string longest(32767, '"');
  const Lines many = GenerateSource({longest}, {.lineNumbers = true, .firstLineNumber = 0,
                                                .lineNumberStep = 1});
  EXPECT_EQ(many.size(), 1 + (longest.size() + 26) / 27);
  for (const std::string& line : many) EXPECT_LE(line.size(), 255u);
  console::Screen printed;
  printed.Clear();
  printed.Place(1, 1, {}, {}, {});
  printed.Print(longest);
  EXPECT_EQ(RowsOf(PaintedByModel(many)), RowsOf(printed));
  // A row of 80 quotes: 27 CHR$(34) items fill a line of 255 after "20 PRINT ".
  const Lines quotes = GenerateSource({std::string(80, '"')}, kNumbered);
  Lines expected{"10 LOCATE  1,1"};
  for (const auto& [number, items] : {std::pair{20, 27}, {30, 27}, {40, 26}}) {
    std::string line = std::to_string(number) + " PRINT ";
    for (int i = 0; i < items; ++i) line += "CHR$(34);";
    expected.push_back(line);
  }
  EXPECT_EQ(quotes, expected);
  EXPECT_EQ(quotes[1].size(), 252u);
  // Without --number the row stays one PRINT line.
  EXPECT_EQ(GenerateSource({std::string(80, '"')}, {}).size(), 2u);
}

}  // namespace
}  // namespace qorscreen
