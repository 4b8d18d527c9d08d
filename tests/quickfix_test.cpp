// The warnings and errors on standard error as an editor reads them: vim's quickfix list, with
// vim's own error format, takes the file, the row and the column from each line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "image_rows.h"
#include "programs.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

struct Entry {
  std::string file;
  int row, column;
  std::string text;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.file << '|' << e.row << '|' << e.column << '|' << e.text;
}

// What vim's :cgetfile makes of the file, as vim -es runs it from a script.
std::vector<Entry> Quickfix(const TempDir& dir, const std::string& file) {
  const RunResult r = RunProgram(
      {"vim", "-es", "-N", "-u", "NONE", "-i", "NONE", "-c", "cgetfile " + file, "-c",
       "call writefile(map(getqflist(), {i, e -> bufname(e.bufnr) . '|' . e.lnum . '|' . e.col "
       ". '|' . e.valid . '|' . e.text}), 'quickfix.txt')",
       "-c", "qa!"},
      dir.path().string());
  if (r.status != 0) throw std::runtime_error("vim failed: " + r.err);
  std::vector<Entry> entries;
  std::istringstream lines(dir.Read("quickfix.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Entry e;
    std::string row, column, valid;
    std::getline(fields, e.file, '|');
    std::getline(fields, row, '|');
    std::getline(fields, column, '|');
    std::getline(fields, valid, '|');
    std::getline(fields, e.text);
    e.row = std::stoi(row);
    e.column = std::stoi(column);
    if (valid == "1") entries.push_back(e);
  }
  return entries;
}

TEST(Quickfix, VimTakesFileRowAndColumnFromEachLine) {
  ASSERT_EQ(std::system("command -v vim >/dev/null 2>&1"), 0)
      << "vim is missing: apt-get install vim";
  TempDir dir;
  dir.Write("form.txt",
            "Name:\x1CJohn\n" + std::string(85, '-') + "\n" + Lines(24, "", "\n") + "row 27\n");
  RunResult r = RunProgram({kQorscreen, "form.txt", "form.bas"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  dir.Write("warnings.txt", r.err);
  EXPECT_EQ(Quickfix(dir, "warnings.txt"),
            (std::vector<Entry>{
                {"form.txt", 1, 6,
                 " warning: byte 28 moves the cursor right instead of showing a character"},
                {"form.txt", 2, 81, " warning: text past column 80 wraps onto row 3"},
                {"form.txt", 27, 0,
                 " warning: rows after the 25th are not converted: the screen has 25"}}));

  dir.Write("price.txt", "Price: 5 \xE2\x82\xAC\n");
  r = RunProgram({kQorscreen, "--utf8", "price.txt", "price.bas"}, dir.path().string());
  ASSERT_EQ(r.status, 13);
  dir.Write("errors.txt", r.err);
  EXPECT_EQ(Quickfix(dir, "errors.txt"),
            (std::vector<Entry>{
                {"price.txt", 1, 10, " error: Type mismatch (U+20AC is not in code page 437)"}}));
}

// Where vim's cursor lands for each entry of its quickfix list (:cc N): the row, and the byte of
// the row as vim shows it (a byte-order mark is not part of it).
std::vector<std::pair<int, int>> Landings(const TempDir& dir, const std::string& file) {
  const RunResult r =
      RunProgram({"vim", "-es", "-N", "-u", "NONE", "-i", "NONE", "--cmd", "set encoding=utf-8",
                  "-c", "cgetfile " + file, "-c",
                  "let g:at = [] | for i in range(1, len(getqflist())) | execute 'silent cc' i | "
                  "call add(g:at, line('.') . '|' . col('.')) | endfor",
                  "-c", "call writefile(g:at, 'landed.txt')", "-c", "qa!"},
                 dir.path().string());
  if (r.status != 0) throw std::runtime_error("vim failed: " + r.err);
  std::vector<std::pair<int, int>> landed;
  std::istringstream lines(dir.Read("landed.txt"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t bar = line.find('|');
    landed.emplace_back(std::stoi(line.substr(0, bar)), std::stoi(line.substr(bar + 1)));
  }
  return landed;
}

// With --column-unit=byte vim's own error format lands on the byte each line speaks of, in a form
// drawn in UTF-8 where characters take two and three bytes: the character that code page 437
// lacks, the bytes that are not UTF-8, the tab, the 81st character that wraps.
TEST(Quickfix, ByteColumnsLandOnThePlaceInAUtf8Form) {
  ASSERT_EQ(std::system("command -v vim >/dev/null 2>&1"), 0)
      << "vim is missing: apt-get install vim";
  TempDir dir;
  const std::string bom = "\xEF\xBB\xBF", box = "\xE2\x95\x90";  // ═
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += box;
  struct Place {
    int row;
    std::string at;  // the bytes the line speaks of, the first of their kind in the row
  };
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // the first begins with a byte-order mark
    int status;
    std::vector<Place> places;
  };
  const Case cases[] = {
      {"characters code page 437 lacks, and bytes that are not UTF-8",
       {"\xE2\x95\x91 Caf\xC3\xA9 5 \xE2\x82\xAC \xE2\x95\x91", "\xC3\xA9t\xC3\xA9 \xC3\xB8",
        "\xC3\xA9\xFF\xFEx", "\xFF\xFE\xE2\x82\xAC"},
       13,
       {{1, "\xE2\x82\xAC"}, {2, "\xC3\xB8"}, {3, "\xFF"}, {4, "\xFF"}, {4, "\xE2\x82\xAC"}}},
      {"a control byte and a wrap after characters of two and three bytes",
       {"\xC3\xA9:\x1cJohn", wide + "\xE2\x95\x91"},
       0,
       {{1, "\x1c"}, {2, "\xE2\x95\x91"}}},
  };
  for (const Case& c : cases) {
    std::string form = bom;
    for (const std::string& row : c.rows) form += row + "\n";
    dir.Write("form.txt", form);
    const RunResult r = RunProgram(
        {kQorscreen, "--utf8", "--column-unit=byte", "form.txt", "form.bas"}, dir.path().string());
    ASSERT_EQ(r.status, c.status) << c.what << ": " << r.err;
    dir.Write("log.txt", r.err);
    std::vector<std::pair<int, int>> expected;
    for (const Place& p : c.places)
      expected.emplace_back(p.row, static_cast<int>(c.rows[p.row - 1].find(p.at)) + 1);
    EXPECT_EQ(Landings(dir, "log.txt"), expected) << c.what << ":\n" << r.err;
  }
}

}  // namespace
