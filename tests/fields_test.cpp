// The marks that make fields, row by row, with what is said where they are not taken as drawn;
// and the shapes of the source around the paint.
#include "fields.h"

#include <gtest/gtest.h>

#include "command_line.h"
#include "entry_program.h"

namespace {

using qorscreen::Field;
using qorscreen::WarningKind;

// A warning cut down to its column and kind, so a table row need not spell out the rest. The
// defaulted comparison lets a whole list be matched, order included, in one EXPECT_EQ.
struct Said {
  int column;
  WarningKind kind;
  bool operator==(const Said&) const = default;
};

// GoogleTest finds this by argument-dependent lookup; without it a mismatch would be printed as
// raw bytes.
void PrintTo(const Said& s, std::ostream* os) {
  *os << "column " << s.column << " kind " << static_cast<int>(s.kind);
}

// Keeps warnings in the order they arrive. Faults and errors are dropped, so an empty list speaks
// for warnings alone.
class Listener : public qorscreen::Findings {
 public:
  void Warn(const qorscreen::Warning& w) override { said.push_back({w.column, w.kind}); }
  void Fault(const qorscreen::CharacterFault&, std::string_view, int) override {}
  void Error(const Failure&) override {}
  std::vector<Said> said;
};

// One row of source text and what it must give. Left out, the last member is empty, which means
// that no warning may be given.
struct MarkCase {
  const char* name;
  std::string row;
  std::vector<Field> fields;
  std::vector<Said> said = {};
};

void PrintTo(const MarkCase& c, std::ostream* os) {
  *os << c.name;
}

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, FieldsAndWarnings) {
  const MarkCase& c = GetParam();
  Listener listener;
  // The 7 must match the row that Text and Number put in the expected fields. The call comes
  // before the check of the listener, which it fills.
  EXPECT_EQ(qorscreen::FieldsOfRow(c.row, 7, "f.txt", listener), c.fields);
  EXPECT_EQ(listener.said, c.said);
}

// Columns count from 1: in "Name: ________" the marks start at column 7 and are 8 wide.
Field Text(int column, int width) {
  return {.row = 7, .column = column, .width = width, .numeric = false};
}
Field Number(int column, int width) {
  return {.row = 7, .column = column, .width = width, .numeric = true};
}

// Puts the next character in column 76. Five marks then end exactly in column 80; seven would
// reach 82, so the field keeps width 5 and the warning names column 81, the first one lost.
const std::string k75 = std::string(75, ' ');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Marks, ::testing::Values(
    MarkCase{"LabelsOfTheCustomerForm", "1. Customer #   8. Phone #  snake_case  #1 _x", {}},
    MarkCase{"TextField", "Name: ________", {Text(7, 8)}},
    MarkCase{"NumericField", "Qty: ###", {Number(6, 3)}},
    MarkCase{"TwoMarksAreTheShortest", "a __ b ## c _ d #", {Text(3, 2), Number(8, 2)}},
    MarkCase{"FieldAfterAHash", "Customer #______", {Text(11, 6)}},
    MarkCase{"PunctuationBounds", "(___) [##]", {Text(2, 3), Number(8, 2)}},
    MarkCase{"TouchingALetterIsText", "x__y  __z  9##", {}, {{2, WarningKind::kMarksTouchText}, {7, WarningKind::kMarksTouchText}, {13, WarningKind::kMarksTouchText}}},
    MarkCase{"FieldsThatTouch", "___###", {Text(1, 3), Number(4, 3)}, {{4, WarningKind::kFieldsTouch}}},
    MarkCase{"FieldsOneCellApart", "##/__", {Number(1, 2), Text(4, 2)}},
    MarkCase{"EndsInColumn80", k75 + "_____", {Text(76, 5)}},
    MarkCase{"CutAtColumn80", k75 + "_______", {Text(76, 5)}, {{81, WarningKind::kFieldCutAtColumn80}}},
    MarkCase{"PastColumn80", std::string(80, ' ') + "___", {}, {{81, WarningKind::kFieldPastColumn80}}},
    MarkCase{"AfterAControlByte", "__ \t ___", {Text(1, 2)}, {{6, WarningKind::kFieldAfterControl}}},
    MarkCase{"ControlByteAfterTheField", "___ \x7f", {Text(1, 3)}}
));
// clang-format on

qorscreen::Image ImageOf(std::vector<std::string> rows) {
  return {.name = "f.txt", .rows = std::move(rows), .lastRowEnded = true};
}

TEST(Fields, ReadingOrderAcrossRowsAndUtf8Cells) {
  Listener listener;
  qorscreen::Options utf8;
  utf8.utf8Image = true;
  const std::vector<Field> fields = qorscreen::FindFields(
      ImageOf({"\xEF\xBB\xBF\xE2\x95\x94 __", "", "## \xC3\xA9 __"}), utf8, listener);
  // Columns count characters, not bytes: the byte order mark takes none and the three-byte box
  // character takes one, so the marks of the first row start in column 3. The empty row still
  // counts, which makes the next one row 3.
  EXPECT_EQ(fields, (std::vector<Field>{{1, 3, 2, false}, {3, 1, 2, true}, {3, 6, 2, false}}));
  EXPECT_TRUE(listener.said.empty());
}

// Each shape holds the paint that --number gives, numbered on from where it stands.
TEST(Shapes, PaintLinesAsNumberedAndWhatSurroundsThem) {
  const qorscreen::Image image = ImageOf({"Title", "", "  Name: ____"});
  Listener listener;
  qorscreen::Options numbered;
  numbered.lineNumbers = true;
  numbered.firstLineNumber = 1000;
  numbered.lineNumberStep = 5;
  // The plain conversion is the yardstick for the three shapes below. It has four lines here, 1000
  // to 1015.
  const qorscreen::Conversion paint = qorscreen::Convert(image, "o", numbered, listener);

  qorscreen::Options options = numbered;
  options.shape = qorscreen::Shape::kSubroutine;
  const qorscreen::Conversion sub = qorscreen::ConvertToShape(image, "o", options, listener);
  std::vector<std::string> expected = paint.lines;
  // The paint keeps its numbers in a subroutine, and RETURN takes the next one: 1015 + 5.
  expected.push_back("1020 RETURN");
  EXPECT_EQ(sub.lines, expected);

  options.shape = qorscreen::Shape::kProgram;
  const qorscreen::Conversion program = qorscreen::ConvertToShape(image, "o", options, listener);
  // An assertion that stops the test, since the loop below indexes the program's lines by the
  // paint's count. The three extra lines are one before the paint and two after it.
  ASSERT_EQ(program.lines.size(), paint.lines.size() + 3);
  EXPECT_TRUE(program.lines[0].starts_with("1000 KEY OFF:"));
  EXPECT_TRUE(program.lines[0].ends_with(": COLOR 7,0: CLS"));
  for (std::size_t i = 0; i < paint.lines.size(); ++i) {
    const std::string& line = paint.lines[i];
    // The opening line takes 1000, so each paint line moves on by one step. stoi stops at the
    // space after the number, and the text from that space on must be unchanged: 1000 becomes
    // 1005.
    EXPECT_EQ(program.lines[i + 1],
              std::to_string(std::stoi(line) + 5) + line.substr(line.find(' ')));
  }
  // Paint ends at 1020 and one more line takes 1025, leaving 1030 for this one. Row 4 is the one
  // just below the three-row image.
  EXPECT_EQ(program.lines.back(), "1030 COLOR 7,0: LOCATE 4,1,1: END");

  options.shape = qorscreen::Shape::kLines;
  EXPECT_EQ(qorscreen::ConvertToShape(image, "o", options, listener).lines, paint.lines);
  EXPECT_TRUE(listener.said.empty());
}

TEST(Shapes, LineNumbersPast65529AreOverflowNamingTheOutput) {
  Listener listener;
  qorscreen::Options options;
  options.shape = qorscreen::Shape::kProgram;
  options.fields = true;
  // Steps of 10 allow thirteen lines, 65400 to 65520; a fourteenth would need 65530. The program
  // with its field code is longer than that.
  options.firstLineNumber = 65400;
  options.lineNumberStep = 10;
  const qorscreen::Conversion c =
      qorscreen::ConvertToShape(ImageOf({"Name: ____"}), "out.bas", options, listener);
  ASSERT_TRUE(c.failure);
  EXPECT_EQ(c.failure->code(), kOverflow);
  // The name is the one passed for the output, not the image's "f.txt".
  EXPECT_EQ(c.failure->file(), "out.bas");
}

// The hook for a colour layer: a field takes the colours of its first cell, the screen is cleared
// in the layer's default colours.
TEST(Shapes, ColourLayerGivesFieldAndScreenColours) {
  qorscreen::ColourLayer layer;
  layer.fallback = {.foreground = 14, .background = 1};
  // Cells are indexed from 0 while fields count from 1, so this is row 1, column 7, where the
  // marks of "Name: ____" begin.
  layer.cells[0][6] = {.foreground = 11, .background = 4};
  const Field field{.row = 1, .column = 7, .width = 4};
  EXPECT_EQ(qorscreen::ColoursOfField(field, &layer), (qorscreen::Colours{11, 4}));
  EXPECT_EQ(qorscreen::ColoursOfField(field, nullptr), qorscreen::kFieldColours);
  Listener listener;
  qorscreen::Options options;
  options.shape = qorscreen::Shape::kProgram;
  options.fields = true;
  const qorscreen::Conversion c =
      qorscreen::ConvertToShape(ImageOf({"Name: ____"}), "o", options, listener, &layer);
  ASSERT_FALSE(c.failure);
  EXPECT_TRUE(c.lines[0].ends_with(": COLOR 14,1: CLS"));
  // Row 1, column 7, width 4, a 0, then the cell's colours 11 and 4. Matching only the line's end
  // leaves its number free, and the count of 1 rules out a repeat.
  EXPECT_EQ(std::count_if(c.lines.begin(), c.lines.end(),
                          [](const std::string& l) { return l.ends_with(" DATA 1,7,4,0,11,4"); }),
            1);
}

}  // namespace

namespace {

// The defaults are what a plain command line gives, so a case states only what differs. A problem
// that is not empty makes it a refusal.
struct LineCase {
  std::vector<std::string> args;
  qorscreen::Shape shape = qorscreen::Shape::kLines;
  bool fields = false;
  std::string dataFile = qorscreen::kDefaultDataFile;
  std::string problem = "";
};

class EntryOptions : public ::testing::TestWithParam<LineCase> {};

TEST_P(EntryOptions, ReadOrRefused) {
  const LineCase& c = GetParam();
  std::vector<std::string> words = {"qorscreen"};
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, so words must be complete before this loop and
  // stay unchanged until the command line is read. The closing null is not counted in the size
  // passed.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const qorscreen::CommandLine line =
      qorscreen::ReadCommandLine(static_cast<int>(words.size()), argv.data());
  // For a refusal only the request and its exact message are checked, not the options.
  if (!c.problem.empty()) {
    EXPECT_EQ(line.request, qorscreen::Request::kUsageError);
    EXPECT_EQ(line.problem, c.problem);
    return;
  }
  ASSERT_EQ(line.request, qorscreen::Request::kConvert) << line.problem;
  // --fields alone must already give the program shape, though no --shape is named.
  EXPECT_EQ(line.options.shape, c.shape);
  EXPECT_EQ(line.options.fields, c.fields);
  EXPECT_EQ(line.options.dataFile, c.dataFile);
}

using qorscreen::Shape;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, EntryOptions, ::testing::Values(
    LineCase{.args = {"a.txt", "b.bas"}},
    LineCase{.args = {"--shape=subroutine", "a.txt"}, .shape = Shape::kSubroutine},
    LineCase{.args = {"--shape=program"}, .shape = Shape::kProgram},
    LineCase{.args = {"--shape=lines"}},
    LineCase{.args = {"--fields"}, .shape = Shape::kProgram, .fields = true},
    LineCase{.args = {"--fields", "--shape=program", "--data=CUST.DAT"}, .shape = Shape::kProgram, .fields = true, .dataFile = "CUST.DAT"},
    LineCase{.args = {"--shape=box"}, .problem = "invalid --shape value 'box': it is lines, subroutine or program"},
    LineCase{.args = {"--fields", "--shape=subroutine"}, .problem = "--fields makes a program: it does not go with --shape other than program"},
    LineCase{.args = {"--data=X.DAT"}, .problem = "--data names the data file of --fields, not given"},
    LineCase{.args = {"--fields", "--data=a\"b"}, .problem = "invalid --data value 'a\"b': a name of 1 to 200 printable ASCII characters without '\"'"},
    LineCase{.args = {"--fields", "--data="}, .problem = "invalid --data value '': a name of 1 to 200 printable ASCII characters without '\"'"}
));
// clang-format on

}  // namespace
