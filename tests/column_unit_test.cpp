// The columns of places counted in bytes, held against where each cell's bytes begin.
#include "column_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "paint_check.h"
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
  // The places of a conversion reach the same bytes, the cells asked for in any order and the
  // rows in turn, as a row's columns are counted once for all its places; the byte-order mark's
  // case comes first, so that its line is the first row.
  std::vector<const Case*> order;
  for (const Case& c : cases) order.push_back(&c);
  std::rotate(order.begin(), order.end() - 2, order.end() - 1);
  std::vector<std::string> rows;
  for (const Case* c : order) rows.push_back(c->line);
  for (const bool utf8 : {false, true}) {
    const Image image{.name = "form.txt", .rows = rows};
    Reporter reporter;
    ColumnsInUnit findings(image, {.utf8Image = utf8, .columnUnit = ColumnUnit::kByte}, reporter);
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        const std::size_t cells = order[r]->bytes.size() + 2;  // past the text too
        for (std::size_t k = 0; k < cells; ++k) {
          const int cell = static_cast<int>(pass == 0 ? k + 1 : cells - k);
          const Failure at =
              findings.Of(Failure(kTypeMismatch, image.name).AtRow(row).AtColumn(cell));
          EXPECT_EQ(at.column(), ByteColumn(rows[r], row, utf8, cell))
              << order[r]->what << ", row " << row << ", cell " << cell << (utf8 ? ", --utf8" : "");
        }
      }
    }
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

// Cells count as an editor shows the row: a tab reaches the next tab stop (every 8 columns), in a
// row of bytes or of UTF-8 characters, whatever comes before it; places past the row go on one
// column a cell. Byte columns count the tab as its one byte.
TEST(ColumnUnit, CellsAsAnEditorShowsTheRow) {
  struct Case {
    const char* what;
    std::string line;
    bool utf8;
    std::vector<int> shown;  // the shown column of cells 1, 2, ...
  };
  const Case cases[] = {
      {"a tab after one letter", "a\tb", false, {1, 2, 9, 10, 11}},
      {"tabs one after another", "\t\tx", false, {1, 9, 17, 18}},
      {"a tab at a tab stop's last column", "1234567\tx", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"characters of several bytes before a tab",
       "\xC3\xA9\xE2\x95\x90\tx",
       true,
       {1, 2, 3, 9, 10}},
      {"bytes without --utf8", "\xC3\xA9\tx", false, {1, 2, 3, 9, 10}},
  };
  for (const Case& c : cases) {
    const Image image{.name = "form.txt", .rows = {"x", c.line}};
    Reporter reporter;
    ColumnsInUnit findings(image, {.utf8Image = c.utf8}, reporter);
    for (std::size_t cell = 1; cell <= c.shown.size(); ++cell)
      findings.Warn({.file = image.name, .row = 2, .column = static_cast<int>(cell)});
    findings.Warn({.file = image.name, .row = 1, .column = 5});  // a row without a tab: as it is
    std::string expected;
    for (const int column : c.shown) expected += "form.txt:2:" + std::to_string(column) + ":";
    std::string got;
    std::istringstream lines(reporter.Text());
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("form.txt:2:")) got += line.substr(0, line.find(':', 11) + 1);
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_NE(reporter.Text().find("form.txt:1:5:"), std::string::npos) << c.what;
  }
}

// Long rows of tabs among letters, characters of several bytes and bytes that are not UTF-8: each
// place's column, in either unit and with or without --utf8, asked for in several orders (along
// the row, back from past its end, scattered, the two rows in turn), is the column counted cell by
// cell from where ByteColumn says each cell begins.
TEST(ColumnUnit, PlacesInAnyOrderAlongLongRows) {
  std::mt19937 random(7);
  const std::string pieces[] = {"a", "\t", "\t", "\xC3\xA9", "\xE2\x95\x90", "\xFF", "b"};
  std::vector<std::string> rows(2);
  for (std::string& row : rows)
    while (row.size() < 3000) row += pieces[random() % std::size(pieces)];
  struct Unit {
    bool utf8;
    ColumnUnit unit;
  };
  for (const Unit u : {Unit{false, ColumnUnit::kCell}, Unit{true, ColumnUnit::kCell},
                       Unit{true, ColumnUnit::kByte}}) {
    // The oracle: each cell's column, one cell at a time, and past the row one a cell.
    std::vector<std::vector<int>> expected(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int row = static_cast<int>(r) + 1;
      int column = 1;
      for (int cell = 1; cell <= static_cast<int>(rows[r].size()) + 20; ++cell) {
        const int byte = ByteColumn(rows[r], row, u.utf8, cell);
        if (u.unit == ColumnUnit::kByte) {
          expected[r].push_back(byte);
          continue;
        }
        expected[r].push_back(column);
        const auto at = static_cast<std::size_t>(byte - 1);
        column = at < rows[r].size() && rows[r][at] == '\t'
                     ? (column - 1) / kEditorTabStop * kEditorTabStop + kEditorTabStop + 1
                     : column + 1;
      }
    }
    const std::size_t cells = std::max(expected[0].size(), expected[1].size());
    std::vector<std::size_t> along(cells), back(cells), scattered(cells);
    for (std::size_t k = 0; k < cells; ++k) along[k] = k, back[k] = cells - 1 - k;
    scattered = along;
    std::shuffle(scattered.begin(), scattered.end(), random);
    for (const std::vector<std::size_t>* order : {&along, &back, &scattered})
      for (const bool inTurn : {false, true}) {  // a row's places together, or the rows in turn
        const Image image{.name = "form.txt", .rows = rows};
        Reporter reporter;
        ColumnsInUnit findings(image, {.utf8Image = u.utf8, .columnUnit = u.unit}, reporter);
        const auto check = [&](std::size_t r, std::size_t k) {
          if (k >= expected[r].size()) return;
          const int row = static_cast<int>(r) + 1, cell = static_cast<int>(k) + 1;
          const Failure at =
              findings.Of(Failure(kTypeMismatch, image.name).AtRow(row).AtColumn(cell));
          EXPECT_EQ(at.column(), expected[r][k])
              << "row " << row << ", cell " << cell << (u.utf8 ? ", --utf8" : "")
              << (u.unit == ColumnUnit::kByte ? ", bytes" : ", cells")
              << (inTurn ? ", the rows in turn" : "");
        };
        if (inTurn) {
          for (const std::size_t k : *order)
            for (std::size_t r = 0; r < rows.size(); ++r) check(r, k);
        } else {
          for (std::size_t r = 0; r < rows.size(); ++r)
            for (const std::size_t k : *order) check(r, k);
        }
        if (HasFailure()) return;
      }
  }
}

}  // namespace
}  // namespace qorscreen
