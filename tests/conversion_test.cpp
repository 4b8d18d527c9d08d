// Whole images through the conversion the program runs: the rows as read in; the source's lines,
// every warning and error said, and the failure out.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codes.h"
#include "convert.h"
#include "cp437.h"
#include "errors.h"
#include "source_model.h"
#include "statements.h"
#include "utf8.h"

namespace qorscreen {
namespace {

using Lines = std::vector<std::string>;

// A warning or an error as said: its place and its text.
struct Said {
  int row, column;
  std::string text;
  bool operator==(const Said&) const = default;
};

void PrintTo(const Said& s, std::ostream* os) {
  *os << s.row << ':' << s.column << ": " << s.text;
}

// The failure that ends the run.
struct Fails {
  ErrorCode code;
  int row = 0;
  int column = 0;
  std::string file = "form.txt";
  bool operator==(const Fails&) const = default;
};

void PrintTo(const Fails& f, std::ostream* os) {
  *os << f.file << ':' << f.row << ':' << f.column << ": error " << f.code;
}

// Everything the conversion says, as it says it.
struct Heard final : Findings {
  void Warn(const Warning& w) override {
    EXPECT_EQ(w.file, "form.txt");
    warnings.push_back({w.row, w.column, WarningText(w)});
  }
  void Fault(const CharacterFault& fault, std::string_view file, int row) override {
    EXPECT_EQ(file, "form.txt");
    errors.push_back({row, fault.column, fault.Detail()});
  }
  void Error(const Failure& e) override {
    errors.push_back({e.row(), e.column(), std::string(ErrorText[e.code()])});
  }
  std::vector<Said> warnings, errors;
};

struct Outcome {
  Conversion conversion;
  Heard heard;
};

Outcome Converted(const Image& image, const Options& options, Make make = Make::kSource) {
  Outcome out;
  out.conversion = Convert(image, "out.bas", options, out.heard, make);
  return out;
}

Image Drawn(Lines rows) {
  return {.name = "form.txt", .rows = std::move(rows), .lastRowEnded = true};
}

// A drawing whose rows are given from row, the ones before it blank.
Lines From(int row, Lines rows) {
  rows.insert(rows.begin(), static_cast<std::size_t>(row - 1), "");
  return rows;
}

// The warning for a control byte that PRINT acts on.
std::string Acts(const char* what) {
  return std::string(what) + " instead of showing a character";
}

// What a row of letters longer than the screen from column 1 of row is told: a wrap onto each
// row below it down to row 24, then the scroll that the next wrap makes.
std::vector<Said> WrapsToTheBottom(int row) {
  std::vector<Said> said;
  for (int onto = row + 1; onto <= 24; ++onto)
    said.push_back(
        {row, (onto - row) * 80 + 1, "text past column 80 wraps onto row " + std::to_string(onto)});
  said.push_back({row, (25 - row) * 80 + 1, "printing this scrolls the screen up one row"});
  return said;
}

const Options kNumbered{.lineNumbers = true};
const Options kUtf8{.utf8Image = true};

struct Case {
  const char* name;
  Image image;
  Options options = {};
  std::optional<Lines> source = std::nullopt;  // not stated: not looked at
  std::vector<Said> warnings = {};
  std::optional<Fails> failure = std::nullopt;
  std::vector<Said> errors = {};  // said besides the failure
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kX85(85, 'x');
const std::string kLongest(32767 - std::string("PRINT \"\";").size(), 'a');
const std::string kUtf8Warning =
    "the image is UTF-8 text, read here as code page 437 bytes: convert it with --utf8";

// clang-format off
const Case kCases[] = {
    // The source.
    {.name = "WorkedExample",
     .image = Drawn({"Add customers", "", "    2. Name", "   ", "  4. City   "}),
     .source = Lines{"LOCATE  1,1", "PRINT \"Add customers\";", "LOCATE  3,1",
                     "PRINT TAB( 5);\"2. Name\";", "LOCATE  5,1", "PRINT TAB( 3);\"4. City\";"}},
    {.name = "NoRows", .image = Drawn({}), .source = Lines{}},
    {.name = "BlankRowsOnly", .image = Drawn({"", "   ", ""}), .source = Lines{}},
    // A tab paints blanks up to the next multiple of 8 columns, as the editor shows it.
    {.name = "TabIsNoBlank", .image = Drawn({"\tx"}),
     .source = Lines{"LOCATE  1,1", "PRINT CHR$(9);\"x\";"}},
    {.name = "OnlyTheFirst25RowsCount", .image = Drawn(Lines(30, "")),
     .source = Lines{}},
    {.name = "Numbered", .image = Drawn({"", "x"}), .options = kNumbered,
     .source = Lines{"10 LOCATE  2,1", "20 PRINT \"x\";"}},
    {.name = "NumberedFromZeroByOne", .image = Drawn({"a", "b"}),
     .options = {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 1},
     .source = Lines{"0 LOCATE  1,1", "1 PRINT \"a\";", "2 LOCATE  2,1", "3 PRINT \"b\";"}},
    // The last number that fits is 65529.
    {.name = "NumberedToTheLast", .image = Drawn({"a"}),
     .options = {.lineNumbers = true, .firstLineNumber = 65519},
     .source = Lines{"65519 LOCATE  1,1", "65529 PRINT \"a\";"}},
    {.name = "Utf8ByteOrderMark", .image = Drawn({"\xEF\xBB\xBF\xE2\x95\x94"}), .options = kUtf8,
     .source = Lines{"LOCATE  1,1", "PRINT \"\xC9\";"}},
    // Without --utf8 the bytes stay as they are, the mark included, and the UTF-8 is said.
    {.name = "BytesWithoutUtf8", .image = Drawn({"\xEF\xBB\xBF\xE2\x95\x94"}),
     .source = Lines{"LOCATE  1,1", "PRINT \"\xEF\xBB\xBF\xE2\x95\x94\";"},
     .warnings = {{1, 1, kUtf8Warning}}},
    // A converted character may be a byte the source cannot hold in a string: the glyphs of
    // LF, CR and Ctrl-Z.
    {.name = "Utf8GlyphsOfLineEndsAndCtrlZ",
     .image = Drawn({"a\xE2\x97\x99\xE2\x99\xAA\xE2\x86\x92"}), .options = kUtf8,
     .source = Lines{"LOCATE  1,1", "PRINT \"a\";CHR$(10);CHR$(13);CHR$(26);"},
     .warnings = {{1, 2, Acts("line feed (byte 10) ends the line")},
                  {1, 3, Acts("carriage return (byte 13) ends the line")}}},
    // Each row the text reaches is named.
    {.name = "LongestRow", .image = Drawn({std::string(32767, 'a')}),
     .warnings = WrapsToTheBottom(1)},

    // Failures, each where it is.
    {.name = "NotInCodePage437", .image = Drawn({"ok", "", "5 \xE2\x82\xAC"}), .options = kUtf8,
     .source = Lines{"LOCATE  1,1", "PRINT \"ok\";"},
     .failure = Fails{.code = kTypeMismatch, .row = 3, .column = 3}},
    // A byte-order mark is one only at the start of the file.
    {.name = "ByteOrderMarkPastTheFirstRow", .image = Drawn({"a", "\xEF\xBB\xBF"}), .options = kUtf8,
     .source = Lines{"LOCATE  1,1", "PRINT \"a\";"},
     .failure = Fails{.code = kTypeMismatch, .row = 2, .column = 1}},
    // Every character that --utf8 cannot convert is said, the rows after the first going on
    // without source.
    {.name = "EveryFaultSaid", .image = Drawn({"\xFF x \xE2\x82\xAC", "ok", "\xC3"}), .options = kUtf8,
     .source = Lines{},
     .failure = Fails{.code = kTypeMismatch, .row = 1, .column = 1},
     .errors = {{1, 5, "U+20AC is not in code page 437"}, {3, 1, "bytes that are not UTF-8"}}},
    // No statement is too long: a row of quotes that no line could hold goes on in more lines.
    {.name = "QuotesNoLineCouldHold", .image = Drawn({"x", std::string(32767, '"'), "y"}),
     .warnings = WrapsToTheBottom(2)},
    // The numbers run out for the output, not for a row: no row is named.
    {.name = "LineNumbersRunOut", .image = Drawn({"a", "b"}),
     .options = {.lineNumbers = true, .firstLineNumber = 65520, .lineNumberStep = 5},
     .source = Lines{"65520 LOCATE  1,1", "65525 PRINT \"a\";"},
     .failure = Fails{.code = kOverflow, .file = "out.bas"}},
    // A line the reader could not take ends the rows read before it.
    {.name = "LineTooLongToRead",
     .image = {.name = "form.txt", .rows = {"a"},
               .failure = Failure(kOutOfStringSpace, "form.txt").AtRow(2)},
     .source = Lines{"LOCATE  1,1", "PRINT \"a\";"},
     .failure = Fails{.code = kOutOfStringSpace, .row = 2}},
    // After a character fault the fault is the failure, and the line too long is said with it.
    {.name = "FaultThenLineTooLong",
     .image = {.name = "form.txt", .rows = {"\xFF"},
               .failure = Failure(kOutOfStringSpace, "form.txt").AtRow(2)},
     .options = kUtf8, .source = Lines{},
     .failure = Fails{.code = kTypeMismatch, .row = 1, .column = 1},
     .errors = {{2, 0, "Out of string space"}}},

    // What lies past the rows.
    {.name = "RowsAfterThe25th",
     .image = {.name = "form.txt", .rows = Lines(25, ""), .lastRowEnded = true, .rowWithTextAfter = 28},
     .source = Lines{},
     .warnings = {{28, 0, "rows after the 25th are not converted: the screen has 25"}}},
    {.name = "TextAfterACtrlZThatCutTheLastRow",
     .image = {.name = "form.txt", .rows = {"a", "bc"}, .endedAtCtrlZ = true, .textAfterCtrlZ = true},
     .warnings = {{2, 3, "text after this Ctrl-Z byte is not converted: it ends the image"}}},
    {.name = "TextAfterACtrlZOnARowOfItsOwn",
     .image = {.name = "form.txt", .rows = {"a"}, .lastRowEnded = true, .endedAtCtrlZ = true,
               .textAfterCtrlZ = true},
     .warnings = {{2, 1, "text after this Ctrl-Z byte is not converted: it ends the image"}}},
    // Its column counts characters, with --utf8.
    {.name = "TextAfterACtrlZInUtf8",
     .image = {.name = "form.txt", .rows = {"\xE2\x95\x94\xE2\x95\x97"}, .endedAtCtrlZ = true,
               .textAfterCtrlZ = true},
     .options = kUtf8,
     .warnings = {{1, 3, "text after this Ctrl-Z byte is not converted: it ends the image"}}},
    {.name = "TextAfterACtrlZThatCutThe25thRow",
     .image = {.name = "form.txt", .rows = Lines(25, "x"), .endedAtCtrlZ = true, .textAfterCtrlZ = true},
     .warnings = {{25, 2, "text after this Ctrl-Z byte is not converted: it ends the image"}}},
    {.name = "ACtrlZAfterThe25thRowSaysNothing",
     .image = {.name = "form.txt", .rows = Lines(25, "x"), .lastRowEnded = true, .endedAtCtrlZ = true,
               .textAfterCtrlZ = true}},
    // Said only when the conversion is done.
    {.name = "NothingPastTheRowsAfterAFailure",
     .image = {.name = "form.txt", .rows = {"\xFF"}, .lastRowEnded = true, .rowWithTextAfter = 26},
     .options = kUtf8, .source = Lines{},
     .failure = Fails{.code = kTypeMismatch, .row = 1, .column = 1}},

    // Each place where PRINT paints otherwise.
    {.name = "a row past column 80 wraps at its 81st character", .image = Drawn(From(3, {kX85})),
     .warnings = {{3, 81, "text past column 80 wraps onto row 4"}}},
    {.name = "a string that starts in the row and runs past its end moves whole",
     .image = Drawn(From(3, {std::string(70, ' ') + "abcdefghijklmn"})),
     .warnings = {{3, 71, "text running past column 80 moves to row 4 as a whole"}}},
    {.name = "a string after a quote item runs past the end",
     .image = Drawn({std::string(76, 'a') + "\"bcdef"}),
     .warnings = {{1, 78, "text running past column 80 moves to row 2 as a whole"}}},
    {.name = "a TAB past column 80 counts from column 1 again",
     .image = Drawn({std::string(85, ' ') + "x"}),
     .source = Lines{"LOCATE  1,1", "PRINT TAB( 86);\"x\";"},
     .warnings = {{1, 86, "text past column 80 is painted at column 6 instead"}}},
    {.name = "wrapping on row 24 scrolls; row 25 does not wrap", .image = Drawn(From(24, {kX85, kX85})),
     .warnings = {{24, 81, "text past column 80 wraps and scrolls the screen up one row"},
                  {25, 81, "text past column 80 is painted over column 80: PRINT does not leave row 25"}}},
    {.name = "a string too long for the rest of row 25 stays there",
     .image = Drawn(From(25, {std::string(70, ' ') + "abcdefghijklmn"})),
     .warnings = {{25, 81, "text past column 80 is painted over column 80: PRINT does not leave row 25"}}},
    {.name = "moving whole from row 24 scrolls", .image = Drawn(From(24, {std::string(79, ' ') + "ab"})),
     .warnings = {{24, 80, "text running past column 80 moves to a new row and scrolls the screen up one row"}}},
    {.name = "a row past column 80 names each row it reaches",
     .image = Drawn(From(3, {std::string(250, 'w'), "", "", "", "", "", "", "", "", "", "", "", "",
                             "", "", "", "", "", "", "", std::string(200, 'v')})),
     .warnings = {{3, 81, "text past column 80 wraps onto row 4"},
                  {3, 161, "text past column 80 wraps onto row 5"},
                  {3, 241, "text past column 80 wraps onto row 6"},
                  {23, 81, "text past column 80 wraps onto row 24"},
                  {23, 161, "printing this scrolls the screen up one row"}}},
    // A tab is blanks to the next multiple of 8 columns in the editor as on the screen: it is
    // said only where the paint differs, at the text that moves.
    {.name = "each control byte that PRINT acts on",
     .image = Drawn({"a\tb\x07", "c\x0B", "\x0C", "d\x1C\x1D", "\x1E\x1F"}),
     .warnings = {{1, 4, Acts("bell (byte 7) rings")},
                  {2, 2, Acts("byte 11 moves the cursor home")},
                  {3, 1, Acts("form feed (byte 12) clears rows 1 to 24")},
                  {4, 2, Acts("byte 28 moves the cursor right")},
                  {4, 3, Acts("byte 29 moves the cursor left")},
                  {5, 1, Acts("byte 30 moves the cursor up")},
                  {5, 2, Acts("byte 31 moves the cursor down")}}},
    {.name = "tabs where the editor shows them",
     .image = Drawn({"\tName:\t\tx", "ab\tcd\t\tef", std::string(72, 'g') + "\t"}),
     .source = Lines{"LOCATE  1,1", "PRINT CHR$(9);\"Name:\";CHR$(9);CHR$(9);\"x\";",
                     "LOCATE  2,1", "PRINT \"ab\";CHR$(9);\"cd\";CHR$(9);CHR$(9);\"ef\";",
                     "LOCATE  3,1", "PRINT \"" + std::string(72, 'g') + "\";CHR$(9);"}},
    {.name = "a tab that ends the row: what follows it is lost",
     .image = Drawn(From(3, {std::string(75, 'l') + "\tY"})),
     .warnings = {{3, 77, "text past column 80 wraps onto row 4"}}},
    {.name = "a tab that ends row 25: what follows it is painted over column 80",
     .image = Drawn(From(25, {std::string(78, 'l') + "\tYZ"})),
     .warnings = {{25, 80, "text past column 80 is painted over column 80: PRINT does not leave row 25"}}},
    // Once a row's scroll is said, the rest of the row is not painted further: what follows is
    // said for each control byte, without its scroll.
    {.name = "line ends in the text, one scrolling from row 24",
     .image = Drawn(From(23, {"a\nb", "c\n\rd"})),
     .warnings = {{23, 2, Acts("line feed (byte 10) ends the line")},
                  {24, 2, Acts("line feed (byte 10) ends the line") + ", and scrolls the screen up one row"},
                  {24, 3, Acts("carriage return (byte 13) ends the line")}}},
    // What the console does at the bottom rows, as PC-BASIC does it: a move right at the end of
    // a row 24 that passed column 80 stays (no scroll), a form feed keeps row 25, a move left
    // from row 25's first column stays.
    {.name = "no scroll from a move right after row 24's last column",
     .image = Drawn(From(24, {std::string(80, 'r') + "\x1C"})),
     .warnings = {{24, 81, Acts("byte 28 moves the cursor right")}}},
    {.name = "the bottom rows' control bytes",
     .image = Drawn(From(24, {"\x0Cx", "\x1Dy\x0C"})),
     .warnings = {{24, 1, Acts("form feed (byte 12) clears rows 1 to 24")},
                  {25, 1, Acts("byte 29 moves the cursor left")},
                  {25, 3, Acts("form feed (byte 12) clears rows 1 to 24")}}},
    // The text after the tab no longer fits the row, and moves whole.
    {.name = "a tab that pushes text past column 80 on row 24",
     .image = Drawn(From(24, {std::string("\t").append(79, 'x')})),
     .warnings = {{24, 2, "text running past column 80 moves to a new row and scrolls the screen up one row"}}},
    // With --utf8 a tab is a tab, and the character that code page 437 shows for byte 9 is one
    // cell of the drawing, which PRINT does not show.
    {.name = "a --utf8 tab and the character of byte 9",
     .image = Drawn({"a\xE2\x97\x8B" "b", "a\tb"}), .options = kUtf8,
     .warnings = {{1, 2, Acts("tab (byte 9) moves the cursor to the next tab stop")}}},
    {.name = "a --utf8 drawing whose character is a byte PRINT acts on",
     .image = Drawn({"\xE2\x95\x91\xE2\x96\xBC\xE2\x95\x91"}),  // ║▼║
     .options = kUtf8,
     .warnings = {{1, 2, Acts("byte 31 moves the cursor down")}}},
    {.name = "UTF-8 read without --utf8", .image = Drawn({"Name:", "  Caf\xC3\xA9 \xE2\x95\x94"}),
     .warnings = {{2, 6, kUtf8Warning}}},
    // A code page 437 drawing is no UTF-8 text.
    {.name = "code page 437 bytes", .image = Drawn({"\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"}),
     .source = Lines{"LOCATE  1,1", "PRINT \"\xC9\xCD\xCD\xBB\";", "LOCATE  2,1",
                     "PRINT \"\xBA  \xBA\";", "LOCATE  3,1", "PRINT \"\xC8\xCD\xCD\xBC\";"}},
};
// clang-format on

class ConversionCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionCases, SourceWarningsAndFailure) {
  const Case& c = GetParam();
  const Outcome out = Converted(c.image, c.options);
  if (c.source) {
    EXPECT_EQ(out.conversion.lines, *c.source);
  }
  EXPECT_EQ(out.heard.warnings, c.warnings);
  std::optional<Fails> failure;
  if (const auto& f = out.conversion.failure)
    failure = Fails{.code = f->code(), .row = f->row(), .column = f->column(), .file = f->file()};
  EXPECT_EQ(failure, c.failure);
  EXPECT_EQ(out.heard.errors, c.errors);
  // Streamed as made: the same lines, each put whole with its CR LF, the same findings and
  // failure.
  struct Gathered final : SourceSink {
    void Put(std::string_view lines) override {
      EXPECT_TRUE(lines.ends_with("\r\n")) << "a part of a line";
      text.append(lines);
      ++puts;
    }
    std::string text;
    int puts = 0;
  } sink;
  Heard heard;
  const Conversion streamed = Convert(c.image, "out.bas", c.options, heard, sink);
  std::string listed;
  for (const std::string& line : out.conversion.lines) listed += line + "\r\n";
  EXPECT_EQ(sink.text, listed);
  EXPECT_TRUE(streamed.lines.empty());
  EXPECT_EQ(heard.warnings, out.heard.warnings);
  EXPECT_EQ(heard.errors, out.heard.errors);
  EXPECT_EQ(streamed.failure.has_value(), out.conversion.failure.has_value());
  if (streamed.failure && out.conversion.failure) {
    EXPECT_EQ(streamed.failure->code(), out.conversion.failure->code());
    EXPECT_EQ(streamed.failure->row(), out.conversion.failure->row());
  }
  // The preview's rows: the same warnings and failure, and a row for each non-blank row read,
  // without the source's limits.
  const Outcome painted = Converted(c.image, c.options, Make::kPaint);
  EXPECT_TRUE(painted.conversion.lines.empty());
  EXPECT_EQ(painted.heard.warnings, c.warnings);
  if (!c.failure || c.failure->code == kTypeMismatch || c.failure->code == kOutOfStringSpace) {
    EXPECT_EQ(painted.conversion.failure.has_value(), c.failure.has_value());
  } else {
    EXPECT_FALSE(painted.conversion.failure) << "the source's limits do not hold for the paint";
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ConversionCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

Lines SourceOf(const Lines& rows, const Options& options = {}) {
  Heard heard;
  Conversion c = Convert(Drawn(rows), "out.bas", options, heard);
  EXPECT_FALSE(c.failure);
  return c.lines;
}

// Drawings that the BASIC paints cell for cell as drawn: nothing is said, and the source model,
// a reader of the generated source of its own, paints them so.
TEST(Conversion, NoWarningMeansPaintedAsDrawn) {
  const std::string y80(80, 'y');
  const Lines clean[] = {
      {"Add customers", "", "    2. Name", "   ", "  4. City   "},
      // Rows that end in column 80, at the bottom as well: the cursor waits after column 80
      // until the next LOCATE.
      From(23, {y80, y80, y80}),
      {std::string(79, ' ') + "z"},
      // Quotes, symbols of control bytes that PRINT shows (1-6, 8, 14-27, 127), 8-bit bytes.
      {"Say \"hi\" \x01\x02\x03\x04\x05\x06\x08\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
       "\x1A\x1B\x7F \xC9\xCD\xBB \xB0\xB1\xB2\xDB \xFF", std::string(80, '"')},
      {"\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
  };
  for (const Lines& rows : clean) {
    Heard heard;
    const Conversion c = Convert(Drawn(rows), "out.bas", {}, heard);
    EXPECT_EQ(heard.warnings, std::vector<Said>{}) << ::testing::PrintToString(rows);
    Lines expected = rows;
    expected.resize(25);
    for (std::string& row : expected) row.resize(80, ' ');
    EXPECT_EQ(RowsOf(PaintedByModel(c.lines)), expected);
  }
}

// A row that repeats a stretch ending in a form feed, which leaves the same screen each time it
// comes (rows 1 to 24 blank, the cursor home): from the third stretch on, each is said as the
// second is, at its own columns, whenever the second says only control bytes that act (nothing
// scrolled); and the first two are said as in the row of those two alone. Random stretches of
// letters, blanks, tabs, quotes, symbols and control bytes, on rows 1, 24 and 25.
TEST(Conversion, RepeatedStretchesAreSaidAsTheirFirstPaintSays) {
  std::mt19937 random(1226);
  const std::string bytes("ab \t\"\x01\x07\x0b\x1c\x1d\x1e\x1f\x0c");
  int periodic = 0;
  for (int round = 0; round < 300; ++round) {
    std::string stretch;
    const int pieces = std::uniform_int_distribution<int>(1, 8)(random);
    for (int p = 0; p < pieces; ++p)
      stretch.append(std::vector<std::size_t>{1, 1, 3, 20, 90}[random() % 5],
                     bytes[random() % bytes.size()]);
    stretch += '\x0c';
    const int row = std::vector<int>{1, 24, 25}[random() % 3];
    const auto said = [&](int times) {
      std::string text;
      for (int t = 0; t < times; ++t) text += stretch;
      return Converted(Drawn(From(row, {text})), {}).heard.warnings;
    };
    const std::vector<Said> two = said(2), five = said(5);
    const int length = static_cast<int>(stretch.size());
    std::vector<Said> second, expected;
    for (const Said& s : two) {
      if (s.column > length) second.push_back(s);
      if (s.column > length && s.text.find(" instead of showing a character") == std::string::npos)
        second.push_back({0, 0, "not a control byte's"});
    }
    for (const Said& s : two)
      if (s.column <= 2 * length) expected.push_back(s);
    std::vector<Said> prefix;
    for (const Said& s : five)
      if (s.column <= 2 * length) prefix.push_back(s);
    EXPECT_EQ(prefix, expected) << ::testing::PrintToString(stretch) << " on row " << row;
    const bool onlyActs = std::all_of(second.begin(), second.end(), [](const Said& s) {
      return s.row != 0 && s.text.find("scrolls") == std::string::npos;
    });
    if (!onlyActs) continue;
    ++periodic;
    for (int t = 3; t <= 5; ++t)
      for (Said s : second) {
        s.column += (t - 2) * length;
        expected.push_back(s);
      }
    EXPECT_EQ(five, expected) << ::testing::PrintToString(stretch) << " on row " << row;
  }
  EXPECT_GT(periodic, 100);  // the stretches that say only control bytes are most of them
}

// The rows' source with each PRINT statement whole, however long: what the split lines must paint.
Lines WholeStatements(const Lines& rows) {
  Lines lines;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string trimmed = rows[r].substr(0, rows[r].find_last_not_of(' ') + 1);
    if (trimmed.empty()) continue;
    lines.push_back(BuildLocateLine(static_cast<int>(r) + 1));
    lines.push_back(*PrintStatement(SourceOfRow(static_cast<int>(r) + 1, trimmed)));
  }
  return lines;
}

// No line is longer than the BASIC takes: with --number 255 characters, the number included (a
// line-numbered BASIC's line buffer); without, 253, so that with its CR LF the line stays under
// the 256 characters that QuickBASIC's compiler refuses. A PRINT statement that would pass it goes
// on in PRINT statements of their own lines, each ending in ";", which paint what the whole
// statement paints, cursor included.
TEST(Conversion, LongStatementsGoOnInLinesThatFit) {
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
      From(24, {std::string(650, 's') + "\"t", "   " + std::string(300, 'u') + "\"v"}),
  };
  const struct {
    Options options;
    std::size_t longest;
  } forms[] = {
      {{}, 253},
      {{.lineNumbers = true}, 255},
      {{.lineNumbers = true, .firstLineNumber = 9000, .lineNumberStep = 1}, 255},
      {{.lineNumbers = true, .firstLineNumber = 10000, .lineNumberStep = 3}, 255},
  };
  for (const auto& [options, longest] : forms) {
    for (const Lines& rows : images) {
      const std::string what = ::testing::PrintToString(rows).substr(0, 60) + ", from " +
                               std::to_string(options.firstLineNumber) +
                               (options.lineNumbers ? " numbered" : " unnumbered");
      const Lines lines = SourceOf(rows, options);
      for (const std::string& line : lines) EXPECT_LE(line.size(), longest) << what << ": " << line;
      std::size_t printLines = 0, rowsDrawn = 0;
      for (const std::string& line : lines) printLines += line.find("PRINT ") != std::string::npos;
      for (const std::string& row : rows) rowsDrawn += !row.empty();
      EXPECT_GT(printLines, rowsDrawn) << what;
      const console::Screen whole = PaintedByModel(WholeStatements(rows));
      const console::Screen split = PaintedByModel(lines);
      EXPECT_EQ(RowsOf(split), RowsOf(whole)) << what;
      EXPECT_EQ(split.Cursor().row, whole.Cursor().row) << what;
      EXPECT_EQ(split.Cursor().col, whole.Cursor().col) << what;
    }
  }
  // The longest row of quotes, which one line of either form could not hold at all.
  const std::string longest(32767, '"');
  console::Screen printed;
  printed.Clear();
  printed.Place(1, 1, {}, {}, {});
  printed.Print(longest);
  const Lines many =
      SourceOf({longest}, {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 1});
  EXPECT_EQ(many.size(), 1 + (longest.size() + 26) / 27);
  for (const std::string& line : many) EXPECT_LE(line.size(), 255u);
  EXPECT_EQ(RowsOf(PaintedByModel(many)), RowsOf(printed));
  const Lines unnumbered = SourceOf({longest});
  for (const std::string& line : unnumbered) EXPECT_LE(line.size(), 253u);
  EXPECT_EQ(RowsOf(PaintedByModel(unnumbered)), RowsOf(printed));
  // A row of 80 quotes: 27 CHR$(34) items fill a line of 255 after "20 PRINT ", 27 one of 252
  // without a number (a 28th would make 261).
  const Lines quotes = SourceOf({std::string(80, '"')}, kNumbered);
  Lines expected{"10 LOCATE  1,1"};
  for (const auto& [number, items] : {std::pair{20, 27}, {30, 27}, {40, 26}}) {
    std::string line = std::to_string(number) + " PRINT ";
    for (int i = 0; i < items; ++i) line += "CHR$(34);";
    expected.push_back(line);
  }
  EXPECT_EQ(quotes, expected);
  EXPECT_EQ(quotes[1].size(), 252u);
  Lines quotesUnnumbered{"LOCATE  1,1"};
  for (const int items : {27, 27, 26}) {
    std::string line = "PRINT ";
    for (int i = 0; i < items; ++i) line += "CHR$(34);";
    quotesUnnumbered.push_back(line);
  }
  EXPECT_EQ(SourceOf({std::string(80, '"')}), quotesUnnumbered);
  // Without --number a statement of up to 253 characters is the row's one PRINT line, as it
  // always was; one more character and it goes on in a second line.
  for (const std::size_t letters : {23u, 100u, 244u, 245u}) {
    // Each row's statement is letters + 9 characters long.
    const Lines rows{std::string(letters, 'n'), "  " + std::string(letters - 21, 'o') + "\"p"};
    const Lines lines = SourceOf(rows);
    if (letters <= 244) {
      EXPECT_EQ(lines, WholeStatements(rows)) << letters;
    } else {
      EXPECT_EQ(lines.size(), WholeStatements(rows).size() + 2) << letters;
    }
  }
}

// Any drawing in code page 437 and the same drawing written in UTF-8 are one screen: converted
// without --utf8 and with it, they give the same lines, the same warnings at the same places and
// the same failure. Random drawings of box drawing, accented letters, the glyphs of the control
// codes (or the control bytes themselves), quotes, tabs and plain text, in rows long and short.
TEST(Conversion, Utf8DrawingConvertsAsItsCodePage437Bytes) {
  std::mt19937 random(1437);
  const auto ofKind = [&](int kind) -> unsigned char {
    switch (kind) {
      case 0:  // box drawing and shades
        return static_cast<unsigned char>(0xB0 + random() % 48);
      case 1:  // accented letters, signs and Greek
        return static_cast<unsigned char>(random() % 2 ? 0x80 + random() % 48
                                                       : 0xE0 + random() % 32);
      case 2:  // a control byte, a tab or a quote
        return static_cast<unsigned char>(random() % 4 == 0 ? '"' : 1 + random() % 31);
      case 3:
        return static_cast<unsigned char>(1 + random() % 255);
      default:
        return static_cast<unsigned char>(' ' + random() % 95);
    }
  };
  const auto withoutUtf8Advice = [](std::vector<Said> said) {
    std::erase_if(said, [](const Said& s) { return s.text == kUtf8Warning; });
    return said;
  };
  for (int n = 0; n < 400; ++n) {
    Lines bytes, utf8;
    const std::size_t rows = random() % 26;
    for (std::size_t r = 0; r < rows; ++r) {
      std::string row, text;
      const std::size_t length = random() % 8 == 0 ? random() % 3000 : random() % 120;
      int kind = static_cast<int>(random() % 5);
      for (std::size_t i = 0; i < length; ++i) {
        if (random() % 6 == 0) kind = static_cast<int>(random() % 5);
        const unsigned char b = ofKind(kind);
        row += static_cast<char>(b);
        // A tab is written as a tab; each other control byte as itself or as the glyph the code
        // page shows for it, which --utf8 reads as that byte.
        const bool asItself = b < 0x80 && (b == '\t' || b >= 0x20 || random() % 2 == 0);
        text += asItself ? std::string(1, static_cast<char>(b)) : console::Utf8(console::kCp437[b]);
      }
      bytes.push_back(row);
      utf8.push_back(text);
    }
    const Outcome plain = Converted(Drawn(bytes), {}), read = Converted(Drawn(utf8), kUtf8);
    // The first line that differs, rather than all of them: a drawing has thousands.
    const Lines& got = read.conversion.lines;
    const Lines& expected = plain.conversion.lines;
    std::size_t same = 0;
    while (same < got.size() && same < expected.size() && got[same] == expected[same]) ++same;
    ASSERT_EQ(same < got.size() ? got[same] : "", same < expected.size() ? expected[same] : "")
        << n << ": line " << same << " of " << expected.size() << " from "
        << ::testing::PrintToString(utf8);
    ASSERT_EQ(got.size(), expected.size()) << n;
    ASSERT_EQ(read.heard.warnings, withoutUtf8Advice(plain.heard.warnings)) << n;
    ASSERT_EQ(read.heard.errors, plain.heard.errors) << n;
    ASSERT_EQ(read.conversion.failure.has_value(), plain.conversion.failure.has_value()) << n;
    if (plain.conversion.failure) {
      EXPECT_EQ(read.conversion.failure->code(), plain.conversion.failure->code()) << n;
      EXPECT_EQ(read.conversion.failure->row(), plain.conversion.failure->row()) << n;
      EXPECT_EQ(read.conversion.failure->column(), plain.conversion.failure->column()) << n;
    }
  }
}

// The source streamed to a sink as it is made: every line of the list, each put whole.
struct Streamed final : SourceSink {
  void Put(std::string_view lines) override {
    EXPECT_TRUE(lines.ends_with("\r\n")) << "a part of a line";
    text.append(lines);
  }
  std::string text;
};

// Random drawings of rows up to the longest, from plain text to long runs of quotes and control
// bytes whose source passes the pieces a sink is handed, numbered from anywhere, the numbers
// sometimes running out within a row: the lines streamed are the lines listed; each fits its line;
// where the numbers run out they are the lines of the rows before, whole; and they paint what the
// rows' whole PRINT statements paint.
TEST(Conversion, RandomRowsStreamedAsListedPaintedAsWhole) {
  std::mt19937 random(2026);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::string kinds[] = {"abcdefghij KLMNOPQ 0123456789.,:", "\"", "\x01\x08\x7F\x1C\x1F\t",
                               "\xB0\xC9\xCD\xBB\xFF"};
  int wholeCompared = 0;
  for (int round = 0; round < 80; ++round) {
    Lines rows(1 + below(25));
    for (std::string& row : rows) {
      if (below(5) == 0) continue;
      row.assign(below(3) == 0 ? below(120) : 0, ' ');
      for (std::size_t runs = below(6); runs > 0; --runs) {
        const std::string& kind = kinds[below(std::size(kinds))];
        const std::size_t n = below(4) == 0 ? below(9000) : below(150);
        const bool oneByte = below(2) == 0;
        const char byte = kind[below(kind.size())];
        for (std::size_t i = 0; i < n; ++i) row += oneByte ? byte : kind[below(kind.size())];
      }
      if (row.size() > 32767) row.resize(32767);
    }
    Options options;
    if (below(2) == 0) {
      options.lineNumbers = true;
      options.firstLineNumber =
          below(3) == 0 ? 65529 - static_cast<int>(below(4000)) : static_cast<int>(below(100));
      options.lineNumberStep = 1 + static_cast<int>(below(30));
    }
    const std::string what = "round " + std::to_string(round);
    Heard heard, heardStreamed;
    const Conversion listed = Convert(Drawn(rows), "out.bas", options, heard);
    Streamed sink;
    const Conversion streamed = Convert(Drawn(rows), "out.bas", options, heardStreamed, sink);
    std::string text;
    for (const std::string& line : listed.lines) text += line + "\r\n";
    EXPECT_TRUE(sink.text == text)
        << what << ": " << sink.text.size() << " bytes streamed, " << text.size() << " listed";
    EXPECT_TRUE(streamed.lines.empty()) << what;
    EXPECT_EQ(streamed.failure.has_value(), listed.failure.has_value()) << what;
    EXPECT_EQ(heardStreamed.warnings, heard.warnings) << what;
    for (const std::string& line : listed.lines)
      ASSERT_LE(line.size(), options.lineNumbers ? 255u : 253u) << what << ": " << line;
    // The rows whose lines are there: all of them, or those before the numbers ran out.
    std::size_t rowsMade = rows.size();
    if (listed.failure) {
      ASSERT_EQ(listed.failure->code(), kOverflow) << what;
      EXPECT_EQ(streamed.failure->code(), kOverflow) << what;
      const auto locates = std::count_if(
          listed.lines.begin(), listed.lines.end(),
          [](const std::string& line) { return line.find("LOCATE ") != std::string::npos; });
      rowsMade = 0;
      for (long made = 0; rowsMade < rows.size(); ++rowsMade) {
        if (rows[rowsMade].find_first_not_of(' ') == std::string::npos) continue;
        if (made++ == locates) break;
      }
      const Lines before(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowsMade));
      EXPECT_EQ(listed.lines, SourceOf(before, options)) << what;
    }
    // Against each row's PRINT statement whole, where every one is short enough to be a string.
    const Lines made(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowsMade));
    if (!std::all_of(made.begin(), made.end(), [](const std::string& row) {
          const std::size_t end = row.find_last_not_of(' ');
          return end == std::string::npos || BuildPrintLine(row.substr(0, end + 1));
        }))
      continue;
    ++wholeCompared;
    const console::Screen whole = PaintedByModel(WholeStatements(made));
    const console::Screen split = PaintedByModel(listed.lines);
    EXPECT_EQ(RowsOf(split), RowsOf(whole)) << what;
    EXPECT_EQ(split.Cursor().row, whole.Cursor().row) << what;
    EXPECT_EQ(split.Cursor().col, whole.Cursor().col) << what;
  }
  EXPECT_GT(wholeCompared, 20) << "too few drawings painted against their whole statements";
}

}  // namespace
}  // namespace qorscreen
