// What a run says on standard error, built from its warnings and failures alone.
#include "reporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "column_unit.h"
#include "diagnostics.h"
#include "error_trap.h"
#include "fault.h"

namespace qorscreen {
namespace {

Warning Tab(int row, int column) {
  return {.file = "form.txt", .row = row, .column = column, .kind = WarningKind::kActs, .byte = 9};
}

Warning Bell(int row, int column) {
  return {.file = "form.txt", .row = row, .column = column, .kind = WarningKind::kActs, .byte = 7};
}

constexpr const char* kTabText =
    "warning: tab (byte 9) moves the cursor to the next tab stop instead of showing a character";

CharacterFault NotUtf8(int column) {
  return {.column = column};
}

std::vector<std::string> LinesOf(const std::string& said) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(said.substr(at, end - at));
  return lines;
}

TEST(Reporter, PlacesInRowAndColumnOrderThenWhatHasNone) {
  Reporter r;
  r.Warn({.file = "form.txt", .row = 26, .kind = WarningKind::kRowsAfter25});
  r.Warn(
      {.file = "form.txt", .row = 3, .column = 81, .kind = WarningKind::kWrapsOnto, .landRow = 4});
  r.Warn(Tab(1, 6));
  r.Fault(NotUtf8(1), "form.txt", 2);  // found later, said before
  r.Fail(FailureOf({.column = 12, .character = U'\u20AC'}, "form.txt", 3));
  r.Fail(Failure(kDiskFull, "out.bas"));
  EXPECT_EQ(r.Text(),
            "form.txt:1:6: " + std::string(kTabText) + "\n" +
                "form.txt:2:1: error: Type mismatch (bytes that are not UTF-8)\n"
                "form.txt:3:12: error: Type mismatch (U+20AC is not in code page 437)\n"
                "form.txt:3:81: warning: text past column 80 wraps onto row 4\n"
                "form.txt:26: warning: rows after the 25th are not converted: the screen has 25\n"
                "qorscreen: out.bas: Disk full\n");
  // The first failure decides the status; the one said before it as a fault does not.
  EXPECT_EQ(r.Status(), kTypeMismatch);
  EXPECT_EQ(r.FirstFailure()->row(), 3);
  EXPECT_EQ(Reporter().Text(), "");
  EXPECT_EQ(Reporter().Status(1), 1);
}

TEST(Reporter, DiagnosticLines) {
  // Without a place: the file, or the program alone; a file name with a control byte is quoted.
  EXPECT_EQ(DiagnosticLine(Failure(kFileNotFound, "a\nb")),
            "qorscreen: 'a'$'\\n''b': File not found\n");
  EXPECT_EQ(DiagnosticLine(Failure(kOutOfMemory)), "qorscreen: Out of memory\n");
  EXPECT_EQ(DiagnosticLine(Failure(kOutOfStringSpace, "f").AtRow(7)),
            "f:7: error: Out of string space\n");
  EXPECT_EQ(DiagnosticLine(Failure(kPathFileAccess, "forms").WithDetail("Is a directory")),
            "qorscreen: forms: Path/File access error (Is a directory)\n");
  EXPECT_EQ(TextOf(static_cast<ErrorCode>(77)), "Unprintable error");
}

TEST(Reporter, AtMostFiftyOfAKindThenHowManyMore) {
  Reporter r;
  for (int i = 1; i <= 60; ++i) {
    if (i == 1) {
      r.Fail(FailureOf(NotUtf8(1), "form.txt", 1));
    } else {
      r.Fault(NotUtf8(1), "form.txt", i);
    }
    r.Warn(Tab(i, 2));
  }
  const std::vector<std::string> lines = LinesOf(r.Text());
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "form.txt:1:1: error: Type mismatch (bytes that are not UTF-8)");
  EXPECT_EQ(lines[1], "form.txt:1:2: " + std::string(kTabText));
  EXPECT_EQ(lines[2], "form.txt:2:1: error: Type mismatch (bytes that are not UTF-8)");
  EXPECT_EQ(lines[99], "form.txt:50:2: " + std::string(kTabText));  // the first 50 of each
  EXPECT_EQ(lines[100], "qorscreen: form.txt: 10 more warnings");
  EXPECT_EQ(lines[101], "qorscreen: form.txt: 10 more errors");
}

// Whatever the order the places come in, what is said is what sorting all of them by place
// (an error before a warning at the same place, else in the order they came) and taking the
// first fifty of each kind says.
TEST(Reporter, TheFirstFiftyByPlaceInAnyOrder) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    // Two of each kind that differ at the same place, so that their order there shows.
    struct Item {
      int row, column;
      bool error;
      int order;
      bool other;
      Warning AsWarning() const { return other ? Bell(row, column) : Tab(row, column); }
      CharacterFault AsFault() const {
        return {.column = column, .character = other ? U'\u20AC' : U'\0'};
      }
    };
    std::vector<Item> items;
    const int n = std::uniform_int_distribution<int>(0, 160)(random);
    for (int i = 0; i < n; ++i)
      // Few places in half the rounds, where many share one; many in the others.
      items.push_back({std::uniform_int_distribution<int>(1, round % 2 ? 10 : 30)(random),
                       std::uniform_int_distribution<int>(1, round % 2 ? 3 : 4)(random),
                       std::uniform_int_distribution<int>(0, 2)(random) == 0, i,
                       std::uniform_int_distribution<int>(0, 1)(random) == 0});
    Reporter r;
    for (const Item& item : items) {
      if (item.error) {
        r.Fault(item.AsFault(), "form.txt", item.row);
      } else {
        r.Warn(item.AsWarning());
      }
    }
    // The reference: every line made, sorted, cut.
    std::vector<Item> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
      return std::tie(a.row, a.column) < std::tie(b.row, b.column) ||
             (std::tie(a.row, a.column) == std::tie(b.row, b.column) && a.error && !b.error);
    });
    std::string expected;
    std::size_t errors = 0, warnings = 0;
    for (const Item& item : sorted) {
      if (++(item.error ? errors : warnings) > kMostOfAKind) continue;
      expected += item.error ? DiagnosticLine(FailureOf(item.AsFault(), "form.txt", item.row))
                             : WarningLine(item.AsWarning());
    }
    if (warnings > kMostOfAKind)
      expected +=
          "qorscreen: form.txt: " + std::to_string(warnings - kMostOfAKind) + " more warnings\n";
    if (errors > kMostOfAKind)
      expected +=
          "qorscreen: form.txt: " + std::to_string(errors - kMostOfAKind) + " more errors\n";
    ASSERT_EQ(r.Text(), expected) << "round " << round;
  }
}

// A run of one warning at places one after the other says what the warning at each place says,
// before the first fifty are kept, across them and after, and through the columns in either
// unit (a row with a tab, one without): the same text as Warn for each.
TEST(Reporter, ARunSaysWhatEachOfItsWarningsSays) {
  std::mt19937 random(5);
  const Image image{.name = "form.txt", .rows = {"ab\tc\td", "abcdef", "\t\t\t"}};
  for (int round = 0; round < 100; ++round)
    for (const ColumnUnit unit : {ColumnUnit::kCell, ColumnUnit::kByte}) {
      Reporter byRuns, eachAlone;
      ColumnsInUnit runs(image, {.columnUnit = unit}, byRuns);
      ColumnsInUnit each(image, {.columnUnit = unit}, eachAlone);
      const int n = std::uniform_int_distribution<int>(0, 12)(random);
      for (int i = 0; i < n; ++i) {
        const int row = std::uniform_int_distribution<int>(1, 4)(random);  // 4: past the image
        const int column = std::uniform_int_distribution<int>(1, 30)(random);
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        const Warning first = i % 3 ? Tab(row, column) : Bell(row, column);
        runs.WarnRun(first, count);
        for (int k = 0; k < count; ++k) {
          Warning at = first;
          at.column += k;
          each.Warn(at);
        }
      }
      ASSERT_EQ(byRuns.Text(), eachAlone.Text()) << "round " << round;
    }
}

// What the console raises in its own terms is, to the program, the numbered error of its kind; so
// is running out of memory, and anything else is an internal error.
TEST(ErrorTrap, WhatIsRaisedIsItsNumberedError) {
  const auto code = [](auto raised) { return AsFailure(std::make_exception_ptr(raised)).code(); };
  EXPECT_EQ(code(console::Fault(console::Fault::Kind::kOutOfRange)), kIllegalFunctionCall);
  EXPECT_EQ(code(console::Fault(console::Fault::Kind::kInputEnded)), kInputPastEnd);
  EXPECT_EQ(code(console::Fault(console::Fault::Kind::kLineTooLong)), kBadFileName);
  EXPECT_EQ(code(std::bad_alloc()), kOutOfMemory);
  EXPECT_EQ(code(std::length_error("string")), kOutOfStringSpace);
  EXPECT_EQ(code(std::runtime_error("other")), kInternalError);
}

}  // namespace
}  // namespace qorscreen
