// What a run says on standard error, built from its warnings and its failure alone.
#include <gtest/gtest.h>

#include "diagnostics.h"

namespace qorscreen {
namespace {

// Checks the exact text that Diagnostics and DiagnosticLine build from warnings and failures. The
// first test mixes both kinds, with and without a row, a column or a file, to pin the order and
// the form of a line; the second overfills both kinds to reach the limit. Further failures hang on
// a first one through Also, and a fault built here has a place but no file until InFile names one.
Failure Fault(int row, int column, const char* detail) {
  return Failure(kTypeMismatch).AtRow(row).AtColumn(column).WithDetail(detail);
}

TEST(Diagnostics, PlacesInRowAndColumnOrderThenWhatHasNone) {
  const std::vector<Warning> warnings = {
      {.file = "form.txt", .row = 26, .text = "rows after the 25th are not converted"},
      {.file = "form.txt", .row = 3, .column = 81, .text = "text past column 80 wraps onto row 4"},
      {.file = "form.txt", .row = 1, .column = 6, .text = "tab"},
  };
  Failure error = Fault(3, 12, "U+20AC is not in code page 437").InFile("form.txt");
  // Its line must still start with form.txt and come ahead of the failure it was added to, since
  // row 2 sorts before row 3.
  error.Also(Fault(2, 1, "bytes that are not UTF-8"));  // found later, says no file
  error.Also(Failure(kDiskFull, "out.bas"));
  EXPECT_EQ(Diagnostics(warnings, &error),
            "form.txt:1:6: warning: tab\n"
            "form.txt:2:1: error: Type mismatch (bytes that are not UTF-8)\n"
            "form.txt:3:12: error: Type mismatch (U+20AC is not in code page 437)\n"
            "form.txt:3:81: warning: text past column 80 wraps onto row 4\n"
            "form.txt:26: warning: rows after the 25th are not converted\n"
            "qorscreen: out.bas: Disk full\n");
  EXPECT_EQ(Diagnostics({}, nullptr), "");
  // Without a place: the file, or the program alone; a file name with a control byte is quoted.
  EXPECT_EQ(DiagnosticLine(Failure(kFileNotFound, "a\nb")), "qorscreen: 'a'$'\\n''b': File not found\n");
  EXPECT_EQ(DiagnosticLine(Failure(kOutOfMemory)), "qorscreen: Out of memory\n");
  EXPECT_EQ(DiagnosticLine(Failure(kOutOfStringSpace, "f").AtRow(7)),
            "f:7: error: Out of string space\n");
}

TEST(Diagnostics, AtMostFiftyOfAKindThenHowManyMore) {
  Failure error = Fault(1, 1, "x").InFile("form.txt");
  std::vector<Warning> warnings;
  for (int i = 1; i <= 60; ++i) {
    // The error already holds row 1, so 59 more make 60 errors to match the 60 warnings.
    if (i > 1) error.Also(Fault(i, 1, "x"));
    warnings.push_back({.file = "form.txt", .row = i, .column = 2, .text = "w"});
  }
  const std::string said = Diagnostics(warnings, &error);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(said.substr(at, end - at));
  // 50 errors, 50 warnings and one closing count for each kind: 102 lines.
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "form.txt:1:1: error: Type mismatch (x)");
  EXPECT_EQ(lines[1], "form.txt:1:2: warning: w");
  EXPECT_EQ(lines[2], "form.txt:2:1: error: Type mismatch (x)");
  EXPECT_EQ(lines[99], "form.txt:50:2: warning: w");  // the first 50 of each, in order
  EXPECT_EQ(lines[100], "qorscreen: form.txt: 10 more warnings");
  EXPECT_EQ(lines[101], "qorscreen: form.txt: 10 more errors");
}

}  // namespace
}  // namespace qorscreen
