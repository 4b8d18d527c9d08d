// The columns of places counted in bytes, held against where each cell's bytes begin.
#include "column_unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporter.h"

namespace qorscreen {
namespace {

TEST(ColumnUnit, EachCellToTheByteItBeginsAt) {
  struct Case {
    const char* what;
    std::string line;
    int row;
    bool utf8;
    std::vector<int> bytes;  // the byte column of cells 1, 2, ...
  };
  const Case cases[] = {
      {"bytes are cells without --utf8", "\xC3\xA9\tx", 2, false, {1, 2, 3, 4, 5}},
      {"ASCII", "ab", 1, true, {1, 2, 3, 4}},
      {"two- and three-byte characters", "\xC3\xA9\xE2\x95\x90x", 1, true, {1, 3, 6, 7, 8}},
      {"a four-byte character", "\xF0\x9F\x98\x80y", 3, true, {1, 5, 6}},
      {"a run of bytes that are not UTF-8 is one cell", "\xFF\xFE\x80z", 1, true, {1, 4, 5}},
      {"a character cut off by the byte after it", "\xE2\x95z\xE2\x82\xAC", 1, true, {1, 3, 4, 7}},
      {"a character cut off by the line's end", "a\xE2\x95", 1, true, {1, 2, 4}},
      {"the first row's byte-order mark is not counted",
       "\xEF\xBB\xBF\xC3\xA9x",
       1,
       true,
       {1, 3, 4}},
      {"on another row it is a character", "\xEF\xBB\xBFx", 2, true, {1, 4, 5}},
  };
  for (const Case& c : cases) {
    for (std::size_t cell = 1; cell <= c.bytes.size(); ++cell)
      EXPECT_EQ(ByteColumn(c.line, c.row, c.utf8, static_cast<int>(cell)), c.bytes[cell - 1])
          << c.what << ", cell " << cell;
    EXPECT_EQ(ByteColumn(c.line, c.row, c.utf8, 0), 0) << c.what;  // the row as a whole
  }
}

// What the conversion finds reaches the reporter with its column in the unit asked for, the
// failure too; the cell unit changes nothing.
TEST(ColumnUnit, FindingsAndFailuresInTheUnit) {
  const Image image{.name = "form.txt", .rows = {"\xC3\xA9\xC3\xA9\tx", "\xC3\xA9\xE2\x82\xAC"}};
  for (const ColumnUnit unit : {ColumnUnit::kCell, ColumnUnit::kByte}) {
    const bool bytes = unit == ColumnUnit::kByte;
    Reporter reporter;
    ColumnsInUnit findings(image, {.utf8Image = true, .columnUnit = unit}, reporter);
    findings.Warn({.file = image.name, .row = 1, .column = 3});
    findings.Warn({.file = image.name, .row = 1, .column = 0});
    findings.Fault({.column = 2, .character = U'\u20AC'}, image.name, 2);
    reporter.Fail(findings.Of(Failure(kTypeMismatch, image.name).AtRow(2).AtColumn(2)));
    reporter.Fail(findings.Of(Failure(kOverflow, "out.bas").AtRow(1).AtColumn(3)));
    const std::string text = reporter.Text();
    EXPECT_NE(text.find(bytes ? "form.txt:1:5: warning" : "form.txt:1:3: warning"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("form.txt:1: warning"), std::string::npos) << text;
    const std::string fault = bytes ? "form.txt:2:3: error" : "form.txt:2:2: error";
    EXPECT_NE(text.find(fault), std::string::npos) << text;
    EXPECT_NE(text.find(fault, text.find(fault) + 1), std::string::npos) << text;  // both
    EXPECT_NE(text.find("out.bas:1:3: error"), std::string::npos) << text;  // not the image's
  }
}

}  // namespace
}  // namespace qorscreen
