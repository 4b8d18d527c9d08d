// The README's pictures show the programs as they are now; the screen pictures that the terminal
// tests draw are read as their header says, and a wrong one fails the check.
#include <gtest/gtest.h>

#include "programs.h"
#include "pty_term.h"
#include "screen_picture.h"
#include "screen_svg.h"
#include "temp_dir.h"

namespace {

using namespace testing_pty;

TEST(Pictures, CheckedInPicturesAreCurrent) {
  for (const auto& [name, svg] : ReadmePictures()) {
    const std::string checkedIn = ReadFile(kSourceDir + "/docs/" + name);
    EXPECT_EQ(checkedIn, svg) << "docs/" << name << " is stale: run bash scripts/pictures.sh";
  }
}

// A screen of 4 rows by 10 columns, no program on it, in the terminal's own colours but for "ab"
// in the field's cyan on red at row 2, column 3; the cursor is on the "b".
class ScreenPicture : public ::testing::Test {
 protected:
  ScreenPicture() : t(4, 10) {
    t.Paint("Hello\x1b[2;3H\x1b[36;41mab\x1b[0m\x1b[3;1H{x |y:\x1b[2;4H");
  }
  PtyTerm t;
};

// That screen drawn right, row by row.
const std::string kRow1 = "|Hello     |\n";
const std::string kRow2 = "|  {r:a^b}      |\n";
const std::string kRow3 = "|{x |y:    |\n";
const std::string kRow4 = "|          |\n";
const std::string kRow2NoCursor = "|  {r:ab}      |\n";

TEST_F(ScreenPicture, OneScreenInEachFormThePicturesAllow) {
  struct Case {
    const char* what;
    std::string picture;
    char ground = 't';
  };
  // Every cell in braces, which leaves no text to the ground.
  const std::string braced = "|{t:Hello     }|\n|{t:  }{r:a^b}{t:      }|\n" +
                             std::string("|{t:{x |y:    }|\n|{t:          }|\n");
  const Case cases[] = {
      {"rows in full", kRow1 + kRow2 + kRow3 + kRow4},
      {"blank lines around", "\n" + kRow1 + kRow2 + kRow3 + kRow4 + "  \n"},
      {"a repeat of one row", kRow1 + kRow2 + kRow3 + "|          |*1"},
      {"the cursor between two entries", kRow1 + "|  {r:a}^{r:b}      |\n" + kRow3 + kRow4},
      {"every cell braced, another ground", braced, 'w'},
  };
  for (const Case& c : cases) EXPECT_TRUE(ScreenMatches(t, c.ground, c.picture)) << c.what;
  // Rows 3 and 4 as one repeated row.
  t.Paint("\x1b[3;1H\x1b[K\x1b[2;4H");
  EXPECT_TRUE(ScreenMatches(t, 't', kRow1 + kRow2 + "|          |*2\n"));
}

TEST_F(ScreenPicture, AWrongPictureIsAnErrorInThePicture) {
  struct Case {
    std::string picture;
    const char* error;  // the message after "bad picture: "
    char ground = 't';
  };
  const Case cases[] = {
      {"|Hello    |\n" + kRow2 + kRow3 + kRow4, "row 1 has 9 cells, not 10"},
      {"|Hello      |\n" + kRow2 + kRow3 + kRow4, "row 1 has 11 cells, not 10"},
      {kRow1 + kRow2 + kRow3, "the picture has 3 rows, not 4"},
      {kRow1 + kRow2 + kRow3 + kRow4 + kRow4, "row 5 runs past the screen's 4 rows"},
      {kRow1 + kRow2 + "|          |*3\n", "rows 3 to 5 run past the screen's 4 rows"},
      {kRow1 + kRow2 + kRow3 + "|          |*0\n", "row 4 repeats 0 times"},
      {"|^Hello     |\n" + kRow2 + kRow3 + kRow4, "row 2 marks a second cursor"},
      {kRow1 + kRow2NoCursor + "|^          |*2\n", "row 3 marks a cursor in a repeated row"},
      {"|Hello     ^|\n" + kRow2NoCursor + kRow3 + kRow4, "row 1 has a cursor with no cell after"},
      {kRow1 + kRow2NoCursor + "     ^\n" + kRow3 + kRow4, "a line that is not a row"},
      {kRow1 + "|  {q:a^b}      |\n" + kRow3 + kRow4, "row 2 names legend entry 'q', which"},
      {kRow1 + "|  {r:a^b      |\n" + kRow3 + kRow4, "row 2 leaves a colour entry open"},
      {"|Hello     \n" + kRow2 + kRow3 + kRow4, "row 1 does not end in a bar"},
      {kRow1 + kRow2 + kRow3 + kRow4, "text outside braces is to be in entry 'q', which", 'q'},
  };
  for (const Case& c : cases) {
    const std::string error = std::string("bad picture: ") + c.error;
    const ::testing::AssertionResult now = ScreenMatches(t, c.ground, c.picture);
    EXPECT_FALSE(now) << c.picture;
    EXPECT_EQ(std::string(now.message()).substr(0, error.size()), error) << c.picture;
    // Waiting for such a picture fails at once with the same error.
    const auto start = std::chrono::steady_clock::now();
    const ::testing::AssertionResult waited = ExpectScreen(t, c.ground, c.picture, 3s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.picture;
    EXPECT_FALSE(waited) << c.picture;
    EXPECT_EQ(std::string(waited.message()), std::string(now.message()));
  }
}

TEST_F(ScreenPicture, TheFailureShowsBothSidesAndWhatTheLegendLacks) {
  t.Paint("\x1b[4;1H\x1b[32mok\x1b[0m\x1b[2;4H");  // green on the terminal's own background
  const ::testing::AssertionResult r =
      ScreenMatches(t, 't', "|Hallo     |\n|  {r:^ab}      |\n" + kRow3 + kRow4);
  ASSERT_FALSE(r);
  EXPECT_EQ(std::string(r.message()),
            "the screen does not show the picture (\"!\" marks what differs; text outside braces "
            "is in entry 't')\n"
            "     expected            shown\n"
            "!  1 |Hallo     |        |Hello     |\n"
            "!  2 |  {r:^ab}      |   |  {r:a^b}      |\n"
            "   3 |{x |y:    |        |{x |y:    |\n"
            "!  4 |          |        |{?:ok}        |\n"
            "!cursor: expected row 2, column 3, shown row 2, column 4\n"
            "\"?\": colours the legend lacks, fg 2 bg -1, first at row 4, column 1\n");
}

TEST_F(ScreenPicture, APictureWithoutACursorExpectsItHidden) {
  const std::string withCursor = kRow1 + kRow2 + kRow3 + kRow4;
  const std::string without = kRow1 + kRow2NoCursor + kRow3 + kRow4;
  EXPECT_FALSE(ScreenMatches(t, 't', without));
  t.Paint("\x1b[?25l\x1b[4;10H");  // hidden, and wherever it stands
  EXPECT_TRUE(ScreenMatches(t, 't', without));
  const ::testing::AssertionResult r = ScreenMatches(t, 't', withCursor);
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message())
                .find("\n!cursor: expected row 2, column 4, shown hidden at row 4, column 10\n"),
            std::string::npos)
      << r.message();
}

}  // namespace
