// demo paints the customer form; the form is what the generator's source for demo/customer.txt
// paints in a real BASIC system.
#include <gtest/gtest.h>

#include <random>

#include "basic.h"
#include "image_rows.h"
#include "programs.h"
#include "pty_term.h"
#include "run_program.h"
#include "screen_picture.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

void PaintDots(PtyTerm& t) {
  for (int r = 1; r <= 25; ++r) t.Paint("\x1b[" + std::to_string(r) + ";1H" + std::string(80, '.'));
}

TEST(Demo, PaintsTheFormOverOtherText) {
  PtyTerm t;
  PaintDots(t);
  t.Paint("\x1b[24;1H");
  t.Start({kDemo});
  EXPECT_EQ(t.Wait(), 0);
  EXPECT_SCREEN(t, 't', R"(
|{w:Qor Accounts Reveivable}.........................................................|
|{w:Add customers}...................................................................|
|{w:                      1. Customer #}.............................................|
|{w:                      2. Name}...................................................|
|{w:                      3. Address}................................................|
|................................................................................|
|{w:                      4. City}...................................................|
|{w:                      5. State}..................................................|
|{w:                      6. Zip Code}...............................................|
|................................................................................|
|{w:                      7. Contact}................................................|
|{w:                      8. Phone #}................................................|
|{w:                      9. Cust type}..............................................|
|{w:                     10. Bal Method}.............................................|
|{w:                     11. Stmnt Cycle}............................................|
|................................................................................|
|{w:                     12. Crdt limit}.............................................|
|{w:                     13. Crdt rating}............................................|
|{w:                     14. Fin charge?}............................................|
|{w:                     15. Terms code}.............................................|
|{w:                     16. Discount %}.............................................|
|{w:                     17. Tax code}^...............................................|
|................................................................................|*3
)");
  EXPECT_TRUE(SameModes(t.ModesBefore(), t.ModesNow()));
  EXPECT_EQ(t.Bells(), 0);
}

TEST(Demo, StartedOnRow25ScrollsRows1To24First) {
  PtyTerm t;
  for (int r = 1; r <= 25; ++r)
    t.Paint("\x1b[" + std::to_string(r) + ";1Hold line " + std::to_string(r));
  t.Paint("\x1b[25;1H");
  t.Start({kDemo});
  EXPECT_EQ(t.Wait(), 0);
  // Each old line is a row higher; the row scrolled in is blank in demo's colours, and row 25
  // never moves.
  EXPECT_SCREEN(t, 't', R"(
|{w:Qor Accounts Reveivable}                                                         |
|{w:Add customers}                                                                   |
|{w:                      1. Customer #}                                             |
|{w:                      2. Name}                                                   |
|{w:                      3. Address}                                                |
|old line 7                                                                      |
|{w:                      4. City}                                                   |
|{w:                      5. State}                                                  |
|{w:                      6. Zip Code}                                               |
|old line 11                                                                     |
|{w:                      7. Contact}                                                |
|{w:                      8. Phone #}                                                |
|{w:                      9. Cust type}                                              |
|{w:                     10. Bal Method}                                             |
|{w:                     11. Stmnt Cycle}                                            |
|old line 17                                                                     |
|{w:                     12. Crdt limit}                                             |
|{w:                     13. Crdt rating}                                            |
|{w:                     14. Fin charge?}                                            |
|{w:                     15. Terms code}                                             |
|{w:                     16. Discount %}                                             |
|{w:                     17. Tax code}^                                               |
|old line 24                                                                     |
|{w:                                                                                }|
|old line 25                                                                     |
)");
}

TEST(Demo, WithoutATerminalWritesTheFormsScreenImage) {
  TempDir dir;
  const RunResult r = RunProgram({kDemo}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  std::string expected;
  std::vector<std::string> rows = ImageRows(ReadFile(kSourceDir + "/demo/customer.txt"));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  for (const auto& row : rows) expected += row + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(Demo, GeneratedSourceMatchesTheGoldenFile) {
  TempDir dir;
  const RunResult r = RunProgram({kQorscreen, kSourceDir + "/demo/customer.txt", "CUSTOMER.BAS"},
                                 dir.path().string());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("CUSTOMER.BAS"), ReadFile(kSourceDir + "/tests/golden/customer.bas"));
}

// The generator's source for an image, numbered for PC-BASIC and run there as a user loads it.
std::vector<std::string> BasicRowsFor(const std::string& image) {
  TempDir dir;
  dir.Write("image.txt", image);
  const RunResult r =
      RunProgram({kQorscreen, "--number", "image.txt", "image.bas"}, dir.path().string());
  if (r.status != 0) throw std::runtime_error("qorscreen failed: " + r.out);
  return LoadAndRunInBasic(dir.path().string(), "image.bas");
}

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveBasic()) << "pcbasic is missing: apt-get install python3-pcbasic";
  }
};

TEST_F(Basic, DemoPaintsWhatTheGeneratedSourcePaints) {
  PtyTerm t;
  t.Start({kDemo});
  ASSERT_EQ(t.Wait(), 0);
  const std::vector<std::string> basic = BasicRowsFor(ReadFile(kSourceDir + "/demo/customer.txt"));
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(t.RowText(r), basic[static_cast<std::size_t>(r - 1)]) << r;
}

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

}  // namespace
