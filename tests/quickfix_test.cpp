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

}  // namespace
