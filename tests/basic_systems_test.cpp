// The generated source in a real BASIC system, run as a user runs it: PC-BASIC, a line-numbered
// GW-BASIC, loads the file that `qorscreen --number` wrote exactly as it was written.
#include <gtest/gtest.h>

#include <random>

#include "basic.h"
#include "basic_rows.h"
#include "image_rows.h"
#include "programs.h"
#include "run_program.h"
#include "screen.h"
#include "temp_dir.h"

namespace {

// The reference model that the BASIC checks compare with reads images as the README says.
TEST(ImageRows, ReadTheLinesAsTheReadmeSays) {
  struct Case {
    const char* what;
    std::string image;
    std::vector<std::string> rows;  // the first rows; the rest of the 25 are empty
  };
  const Case cases[] = {
      {"no image", "", {}},
      {"a last line without its end", "one\r\ntwo", {"one", "two"}},
      {"CR LF, LF, CR; LF CR is two", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
      {"trailing blanks dropped", "top   \n  mid  \n   \n", {"top", "  mid"}},
      {"NUL dropped", std::string("a\0b\n\0\nc", 7), {"ab", "", "c"}},
      {"Ctrl-Z ends the data", "ab\r\nc\x1Az\r\ny\r\n", {"ab", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.rows;
    expected.resize(25);
    EXPECT_EQ(ImageRows(c.image), expected) << c.what;
  }
  // 25 rows, the 25th line in the last of them, whatever follows.
  const std::vector<std::string> rows = ImageRows(Lines(24, "x", "\r") + "25\r26\r");
  EXPECT_EQ(rows, [] {
    std::vector<std::string> expected(24, "x");
    expected.push_back("25");
    return expected;
  }());
}

class NumberedBasic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
  // The image converted with the options into form.bas, as a user names it; what PC-BASIC then
  // shows after loading that file.
  std::vector<std::string> Painted(const std::string& image, std::vector<std::string> options) {
    dir.Write("form.txt", image);
    options.insert(options.end(), {"form.txt", "form.bas"});
    options.insert(options.begin(), kQorscreen);
    const RunResult r = RunProgram(options, dir.path().string());
    if (r.status != 0) throw std::runtime_error("qorscreen failed: " + r.out + r.err);
    return LoadAndRunInBasic(dir.path().string(), "form.bas");
  }
  TempDir dir;
};

TEST_F(NumberedBasic, NumberedSourceLoadsAsWrittenAndPaintsTheImage) {
  const std::string images[] = {
      // An editor's form here: LF line ends, indented labels, trailing blanks.
      "Qor Accounts\n\n   1. Customer #   \n   2. Name\n\n  Phone:\n",
      // TAB forms with wide and narrow indents, CR LF.
      "       seven\r\n" + std::string(60, ' ') + "sixty\r\n x\r\n",
      // Rows 10 to 25, row 24 reaching column 80, mixed line ends, rows past 25 unread.
      Lines(9, "", "\r") + "row 10\r\n" + Lines(13, "", "\n") + std::string(80, '#') +
          "\nrow 25\nrow 26\n",
      // Double quotes, a would-be statement, and code page 437 line drawing.
      "Say \"hi\"\n  \"\":SYSTEM:\"\n\"\n\xC9\xCD\xCD\xBB \xBA\"\xBA\n",
      // NUL bytes dropped inside a line, and a Ctrl-Z that ends the data partway through one.
      std::string("\0Na\0me:\r\n\0\r\n  Pho\x1Ane:\r\nnever read\r\n", 32),
  };
  const std::vector<std::string> numberings[] = {
      {"--number"}, {"--number=1000,5"}, {"--number=0,1"}};
  for (const std::string& image : images) {
    const std::vector<std::string> expected = ImageRows(image);
    for (const auto& numbering : numberings) {
      const std::vector<std::string> painted = Painted(image, numbering);
      for (std::size_t r = 0; r < 25; ++r)
        EXPECT_EQ(painted[r], expected[r])
            << "row " << r + 1 << " of " << ::testing::PrintToString(image) << " with "
            << numbering[0];
    }
  }
}

TEST_F(NumberedBasic, SourceWithoutLineNumbersIsADirectStatement) {
  const std::vector<std::string> painted = Painted("  Name:\n  Phone:\n", {});
  EXPECT_TRUE(painted[0].starts_with("Direct statement in file")) << painted[0];
  for (const std::string& row : painted) EXPECT_EQ(row.find("Name:"), std::string::npos) << row;
}

TEST_F(NumberedBasic, MergedIntoAProgramOfTheUsers) {
  // The user's program clears the screen at line 10 and keeps its own lines below the form's.
  dir.Write("MAIN.BAS", "10 CLS\r\n20 PRINT \"main\";\r\n");
  dir.Write("form.txt", "\n\n  Name:\n");
  ASSERT_EQ(
      RunProgram({kQorscreen, "--number=100", "form.txt", "form.bas"}, dir.path().string()).status,
      0);
  const std::vector<std::string> painted =
      LoadAndRunInBasic(dir.path().string(), "MAIN.BAS", {"form.bas"});
  EXPECT_EQ(painted[0], "main");
  EXPECT_EQ(painted[2], "  Name:");
}

TEST_F(NumberedBasic, Utf8FormPaintsItsBoxes) {
  const std::string image =
      "╔═══════════╗\n"
      "║ Café Größe║\n"
      "╟───────────╢\n"
      "║ ½ ñ Ü ░▒▓ ║\n"
      "╚═══════════╝\n";
  const std::vector<std::string> painted = Painted(image, {"--utf8", "--number"});
  const std::vector<std::string> expected = {
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "\xBA Caf\x82 Gr\x94\xE1"
      "e\xBA",
      "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
      "\xBA \xAB \xA4 \x9A \xB0\xB1\xB2 \xBA",
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
  };
  for (std::size_t r = 0; r < 25; ++r)
    EXPECT_EQ(painted[r], r < expected.size() ? expected[r] : "") << "row " << r + 1;
}

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
};

TEST_F(Basic, SourcesPaintTheirImagesLiterally) {
  const std::vector<std::string> images = {
      // TAB forms, with wide and narrow indents.
      "       seven\r\n" + std::string(60, ' ') + "sixty\r\n x\r\n",
      // Rows 10 to 25; row 24 reaches column 80.
      Lines(9, "", "\r\n") + "row 10\r\n" + Lines(13, "", "\r\n") + std::string(80, '#') +
          "\r\nrow 25\r\n",
      // Double quotes, a would-be statement, and 8-bit line-drawing bytes.
      "Say \"hi\"\r\n  \"\":SYSTEM:\"\r\n\"\r\n\xC9\xCD\xCD\xBB \xBA\"\xBA\r\n",
  };
  for (const std::string& image : images) {
    const std::vector<std::string> expected = ImageRows(image);
    const std::vector<std::string> painted = BasicRowsFor(image);
    for (std::size_t r = 0; r < 25; ++r)
      EXPECT_EQ(painted[r], expected[r])
          << "row " << r + 1 << " of " << ::testing::PrintToString(image);
  }
}

}  // namespace

namespace {

// Random screen images from a seed: random rows left empty or filled, leading blanks, printable
// bytes, double quotes and 8-bit bytes, every line within 80 columns (a longer line wraps on the
// BASIC screen) and every generated line within GW-BASIC's 255 characters.
std::string RandomImage(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::string image;
  const int lines = pick(20, 30);
  for (int row = 1; row <= lines; ++row) {
    std::string line;
    if (pick(0, 3) > 0) {
      line.append(static_cast<std::size_t>(pick(0, 30)), ' ');
      const int length = pick(1, 80 - static_cast<int>(line.size()));
      int quotes = 0;
      for (int i = 0; i < length; ++i) {
        const int kind = pick(0, 9);
        if (kind == 0 && quotes < 8) {
          line += '"';
          ++quotes;
        } else if (kind == 1) {
          line += static_cast<char>(pick(0x80, 0xFE));
        } else {
          line += static_cast<char>(pick(0x20, 0x7E));
        }
      }
    }
    image += line + "\r\n";
  }
  return image;
}

class BasicRandomImages : public Basic, public ::testing::WithParamInterface<unsigned> {};

TEST_P(BasicRandomImages, PaintTheirFirst25Rows) {
  const std::string image = RandomImage(GetParam());
  const std::vector<std::string> expected = ImageRows(image);
  const std::vector<std::string> painted = BasicRowsFor(image);
  for (std::size_t r = 0; r < 25; ++r)
    EXPECT_EQ(painted[r], expected[r]) << "row " << r + 1 << ", seed " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Seeds, BasicRandomImages, ::testing::Range(1u, 13u));

// What PRINT does with each string, control codes included, is what the console's model does:
// PC-BASIC runs each case's PRINT after a CLS, and the model the same strings on a fresh screen.
struct PrintCase {
  const char* name;
  int row, col;                     // where LOCATE puts the cursor
  std::vector<std::string> items;   // the strings PRINT takes, each a literal or one byte
  std::string before = "";          // a row written first, from column 1 of the case's row
};

std::string AsBasic(const std::string& item) {
  if (item.size() == 1 && (static_cast<unsigned char>(item[0]) < 32 || item[0] == 127))
    return "CHR$(" + std::to_string(static_cast<unsigned char>(item[0])) + ")";
  return "\"" + item + "\"";
}

TEST_F(Basic, PrintPaintsAsTheConsoleModelDoes) {
  const std::string x60(60, 'x'), z80(80, 'z');
  const PrintCase cases[] = {
      {.name = "every code between two letters", .row = 10, .col = 40, .items = {}},
      {.name = "tab writes blanks", .row = 10, .col = 40, .items = {"A", "\t", "B"}, .before = x60},
      {.name = "right moves over", .row = 10, .col = 40, .items = {"A", "\x1c", "B"}, .before = x60},
      {.name = "tab past the last stop", .row = 10, .col = 75, .items = {"A", "\t", "B"}},
      {.name = "tab from a stop", .row = 5, .col = 73, .items = {"\t", "B"}},
      {.name = "tab before a stop", .row = 5, .col = 72, .items = {"\t", "B"}},
      {.name = "right at the last column", .row = 10, .col = 79, .items = {"A", "\x1c", "B"}},
      {.name = "left at the first column", .row = 10, .col = 1, .items = {"\x1d", "B"}},
      {.name = "up at the top", .row = 1, .col = 5, .items = {"\x1e", "B"}},
      {.name = "down at row 24", .row = 24, .col = 5, .items = {"A", "\x1f", "B"}},
      {.name = "down at row 25", .row = 25, .col = 5, .items = {"A", "\x1f", "B"}},
      {.name = "line feed at row 24", .row = 24, .col = 5, .items = {"A", "\n", "B"}},
      {.name = "CR at row 25", .row = 25, .col = 5, .items = {"A", "\r", "B"}},
      {.name = "home and clear", .row = 12, .col = 7, .items = {"A", "\v", "B", "\f", "C"}},
      {.name = "a string too long for the row", .row = 10, .col = 75, .items = {"ABCDEFGH"}},
      {.name = "strings that fit one by one", .row = 10, .col = 75, .items = {"AB", "CDEFGH"}},
      {.name = "wrap on row 24 scrolls", .row = 24, .col = 79, .items = {"ABC"}},
      {.name = "row 24 filled", .row = 24, .col = 1, .items = {z80}},
      {.name = "row 25 filled", .row = 25, .col = 1, .items = {z80}},
      {.name = "bell", .row = 3, .col = 3, .items = {"A", "\a", "B"}},
  };
  std::string program;
  int line = 10;
  std::vector<console::Screen> models;
  for (const PrintCase& c : cases) {
    std::vector<std::string> items = c.items;
    if (items.empty())  // every byte from 1 to 31 and 127 as printed text
      for (int code = 1; code <= 127; code = code == 31 ? 127 : code + 1)
        items.insert(items.end(), {"a", std::string(1, static_cast<char>(code))});
    std::string statement = std::to_string(line++) + " CLS: LOCATE 1, 1: PRINT \"top\";";
    if (!c.before.empty()) statement += ": LOCATE " + std::to_string(c.row) + ", 1: PRINT " +
                                        AsBasic(c.before) + ";";
    statement += ": LOCATE " + std::to_string(c.row) + ", " + std::to_string(c.col);
    program += statement + "\r\n";
    // One PRINT statement per string paints as one PRINT of them all, and keeps lines short.
    for (const std::string& item : items)
      program += std::to_string(line++) + " PRINT " + AsBasic(item) + ";\r\n";
    program += std::to_string(line++) + " GOSUB 60000\r\n";
    console::Screen model;
    model.Place(1, 1, {}, {}, {});
    model.Write("top");
    if (!c.before.empty()) {
      model.Place(c.row, 1, {}, {}, {});
      model.Write(c.before);
    }
    model.Place(c.row, c.col, {}, {}, {});
    for (const std::string& item : items) model.Print(item);
    models.push_back(model);
  }
  const TempDir dir;
  const std::vector<BasicScreen> screens = ScreensOfBasic(dir.path().string(), program);
  ASSERT_EQ(screens.size(), std::size(cases));
  for (std::size_t i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const console::Screen& model = models[i];
    for (int r = 1; r <= 25; ++r) {
      std::string row;
      for (int col = 1; col <= 80; ++col) row += static_cast<char>(model.At(r, col).ch);
      EXPECT_EQ(screens[i].rows[static_cast<std::size_t>(r - 1)], row) << "row " << r;
    }
    // PC-BASIC tells the place after a character in the last column as the next row's first.
    const console::CursorState& cursor = model.Cursor();
    if (cursor.col <= 80) {
      EXPECT_EQ(screens[i].row, cursor.row);
      EXPECT_EQ(screens[i].col, cursor.col);
    }
  }
}

}  // namespace
