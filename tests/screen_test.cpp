// The console's rules, checked on the screen model directly.
#include "screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "console.h"
#include "face.h"
#include "fault.h"

namespace console {
namespace {

// Rows and columns count from 1. The cut keeps leading blanks and drops trailing ones. On a blank
// row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased and ""
// stands for a blank row. Attributes are not looked at.
std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int c = 1; c <= kCols; ++c) text += static_cast<char>(s.At(row, c).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One rule of the model: ops runs on a fresh Screen, and the fields after it say what must hold
// then. A case with empty rows still has its position and its ScreenText checked.
struct RuleCase {
  const char* name;
  std::function<void(Screen&)> ops;
  int row, col;  // the model's position, 81 for the column-81 state
  // What Column() must return. It equals col except in the column-81 state, where the cases expect
  // 1.
  int cursorColumn;
  std::vector<std::pair<int, std::string>> rows;  // row texts that must stand afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages.
// It has to stay in the namespace of RuleCase to be found.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state of its own. The test body makes its own Screen, so no case sees what another one
// wrote.
class ScreenRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ScreenRules, PositionAndCells) {
  const RuleCase& c = GetParam();
  Screen s;
  c.ops(s);
  EXPECT_EQ(s.Cursor().row, c.row);
  EXPECT_EQ(s.Cursor().col, c.col);
  EXPECT_EQ(s.Column(), c.cursorColumn);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(RowText(s, row), text) << "row " << row;
  // The screen's text, as the text face writes it: every row up to the last that is not blank.
  std::string rows, text;
  // rows gathers every row, and text takes a copy of it at each row that is not blank. Blank rows
  // above the last written one therefore stay as empty lines, and those below it fall away: with
  // "two" on row 2 alone the text is "\ntwo\n", and a blank screen gives "".
  for (int r = 1; r <= kRows; ++r) {
    rows += RowText(s, r) + '\n';
    if (!RowText(s, r).empty()) text = rows;
  }
  EXPECT_EQ(ScreenText(s), text);
}

// 85 is one full row of 80 and five more. At namespace scope the lambdas below can use it without
// a capture, which they could not hold with their empty capture lists.
const std::string k85(85, 'x');

// The function given last turns each case's name into the test's name, so names must be unique and
// made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Model, ScreenRules,
    ::testing::Values(RuleCase{.name = "WriteAdvances",
                               .ops =
                                   [](Screen& s) {
                                     // Place takes row, column, cursor visible, first and last
                                     // cursor line. An item given as {} keeps its present value.
                                     s.Place(3, 1, {}, {}, {});
                                     s.Write("abc");
                                   },
                               .row = 3,
                               .col = 4,
                               .cursorColumn = 4,
                               .rows = {{3, "abc"}}},
                      RuleCase{.name = "Column80LeavesColumn81",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(3, 80, {}, {}, {});
                                     // The character lands in column 80 and the row does not end
                                     // yet: the position becomes 81 on row 3, and row 4 stays
                                     // untouched.
                                     s.Write("x");
                                   },
                               .row = 3,
                               .col = 81,
                               .cursorColumn = 1,
                               .rows = {{3, std::string(79, ' ') + "x"}, {4, ""}}},
                      RuleCase{.name = "CharacterAfterColumn81StartsNextRow",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(3, 80, {}, {}, {});
                                     s.Write("x");
                                     // The row end left pending by "x" happens now, before "y" is
                                     // painted, so "y" stands at row 4, column 1 and the position
                                     // is column 2.
                                     s.Write("y");
                                   },
                               .row = 4,
                               .col = 2,
                               .cursorColumn = 2,
                               .rows = {{4, "y"}}},
                      RuleCase{.name = "TooLongForRowStartsOnNext",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(3, 75, {}, {}, {});
                                     // Columns 75 to 80 have room for 6 characters and the text
                                     // has 7, so it moves as a whole to row 4 and nothing of it is
                                     // left on row 3.
                                     s.Write("1234567");
                                   },
                               .row = 4,
                               .col = 8,
                               .cursorColumn = 8,
                               .rows = {{3, ""}, {4, "1234567"}}},
                      RuleCase{.name = "ExactlyFillingRowStays",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(3, 75, {}, {}, {});
                                     // Six characters fit columns 75 to 80 exactly. This is the
                                     // edge of the rule above: the text stays on row 3 and ends in
                                     // the column-81 state.
                                     s.Write("123456");
                                   },
                               .row = 3,
                               .col = 81,
                               .cursorColumn = 1,
                               .rows = {{3, std::string(74, ' ') + "123456"}}},
                      RuleCase{.name = "LongTextFromColumn1Wraps",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(3, 1, {}, {}, {});
                                     // Longer than any row, but already at column 1, so it is not
                                     // moved down first: 80 characters fill row 3, the other 5 go
                                     // onto row 4, and the position is column 6.
                                     s.Write(k85);
                                   },
                               .row = 4,
                               .col = 6,
                               .cursorColumn = 6,
                               .rows = {{3, std::string(80, 'x')}, {4, "xxxxx"}}},
                      RuleCase{.name = "LineEndFromRow24Scrolls",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(1, 1, {}, {}, {});
                                     s.Write("one");
                                     s.Place(2, 1, {}, {}, {});
                                     s.Write("two");
                                     s.Place(25, 1, {}, {}, {});
                                     // Six characters from column 1 do not reach the end of row
                                     // 25, so nothing scrolls until the LineEnd below.
                                     s.Write("bottom");
                                     s.Place(24, 1, {}, {}, {});
                                     s.Write("last");
                                     // Rows 1 to 24 move up by one: "one" is lost, "two" goes from
                                     // row 2 to 1, "last" from 24 to 23, and row 24 comes in
                                     // blank. Row 25 takes no part, so "bottom" stays.
                                     s.LineEnd();
                                   },
                               .row = 24,
                               .col = 1,
                               .cursorColumn = 1,
                               .rows = {{1, "two"}, {23, "last"}, {24, ""}, {25, "bottom"}}},
                      RuleCase{.name = "LineEndFromRow25ScrollsRows1To24",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(1, 1, {}, {}, {});
                                     s.Write("one");
                                     s.Place(25, 1, {}, {}, {});
                                     s.Write("bottom");
                                     // There is no row below 25 to go to, so the position goes to
                                     // row 24, column 1 after the scroll. "one" leaves the screen
                                     // and "bottom" stays where it is.
                                     s.LineEnd();
                                   },
                               .row = 24,
                               .col = 1,
                               .cursorColumn = 1,
                               .rows = {{1, ""}, {25, "bottom"}}},
                      RuleCase{.name = "WrapOnRow25ScrollsAndGoesOnFromRow24",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(25, 79, {}, {}, {});
                                     // Three characters do not fit in columns 79 and 80, so the
                                     // row is ended first. From row 25 that scrolls rows 1 to 24,
                                     // and all of "abc" lands on row 24 with nothing on row 25.
                                     s.Write("abc");
                                   },
                               .row = 24,
                               .col = 4,
                               .cursorColumn = 4,
                               .rows = {{24, "abc"}, {25, ""}}},
                      RuleCase{.name = "TabToWritesBlanksUpToTarget",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 1, {}, {}, {});
                                     s.Write("123456789");
                                     // The position is 10 after nine characters, so ten blanks
                                     // fill columns 10 to 19 and the next character lands in
                                     // column 20.
                                     s.TabTo(20);
                                     s.Write("x");
                                   },
                               .row = 5,
                               .col = 21,
                               .cursorColumn = 21,
                               .rows = {{5, "123456789          x"}}},
                      RuleCase{.name = "TabToLeftOfPositionStartsNextRow",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 10, {}, {}, {});
                                     // Column 5 is already passed at column 10, so the row ends
                                     // and the target is reached on row 6.
                                     s.TabTo(5);
                                   },
                               .row = 6,
                               .col = 5,
                               .cursorColumn = 5,
                               .rows = {}},
                      RuleCase{.name = "TabToSameColumnDoesNothing",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 10, {}, {}, {});
                                     // The target is the position itself. Only a target to the
                                     // left ends the row, so the row stays 5.
                                     s.TabTo(10);
                                   },
                               .row = 5,
                               .col = 10,
                               .cursorColumn = 10,
                               .rows = {}},
                      RuleCase{.name = "TabToWrapsTargetModulo80",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 1, {}, {}, {});
                                     // 85 is past column 80 and counts as 85 - 80 = 5, which lies
                                     // right of column 1, so the row does not change.
                                     s.TabTo(85);
                                   },
                               .row = 5,
                               .col = 5,
                               .cursorColumn = 5,
                               .rows = {}},
                      RuleCase{.name = "TabToBelow1IsColumn1",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 7, {}, {}, {});
                                     // -3 counts as column 1. That is left of column 7, so the
                                     // move goes to the next row, unlike the same target from
                                     // column 1.
                                     s.TabTo(-3);
                                   },
                               .row = 6,
                               .col = 1,
                               .cursorColumn = 1,
                               .rows = {}},
                      RuleCase{.name = "TabToFromColumn81",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 80, {}, {}, {});
                                     s.Write("x");
                                     // Position 81 is right of column 3, so the row ends once: the
                                     // result is row 6. The pending row end and the move to the
                                     // left do not add up to two rows.
                                     s.TabTo(3);
                                   },
                               .row = 6,
                               .col = 3,
                               .cursorColumn = 3,
                               .rows = {}},
                      RuleCase{.name = "EmptyTextChangesNothing",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 80, {}, {}, {});
                                     s.Write("x");
                                     // An empty text does not set off the pending row end. A
                                     // character here would have gone to row 6.
                                     s.Write("");
                                   },
                               .row = 5,
                               .col = 81,
                               .cursorColumn = 1,
                               .rows = {}},
                      RuleCase{.name = "ClearBlanksAndHomes",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(5, 5, {}, {}, {});
                                     s.Write("abc");
                                     // No Place follows, so the position checked, row 1, column 1,
                                     // comes from Clear itself.
                                     s.Clear();
                                   },
                               .row = 1,
                               .col = 1,
                               .cursorColumn = 1,
                               .rows = {{5, ""}}},
                      RuleCase{.name = "StartOnRow25ScrollsAtFirstOperation",
                               .ops =
                                   [](Screen& s) {
                                     s.Place(2, 1, {}, {}, {});
                                     s.Write("two");
                                     // Setting the start on row 25 does not scroll by itself. The
                                     // scroll is owed and falls due at the next operation.
                                     s.SetStart(25, 9);
                                     // The owed scroll comes before the move, so "two" goes from
                                     // row 2 to row 1 even though Place leaves row 25 at once.
                                     s.Place(1, 1, {}, {}, {});
                                   },
                               .row = 1,
                               .col = 1,
                               .cursorColumn = 1,
                               .rows = {{1, "two"}, {2, ""}}},
                      RuleCase{.name = "StartOnRow25WriteGoesOnFromRow24",
                               .ops =
                                   [](Screen& s) {
                                     s.SetStart(25, 9);
                                     // The owed scroll takes the position to row 24 but keeps
                                     // column 9, so "ab" fills columns 9 and 10 and the position
                                     // is 11.
                                     s.Write("ab");
                                   },
                               .row = 24,
                               .col = 11,
                               .cursorColumn = 11,
                               .rows = {{24, "        ab"}}},
                      RuleCase{.name = "StartBelowScreenCountsAsRow25",
                               .ops = [](Screen& s) { s.SetStart(40, 3); },
                               .row = 25,
                               .col = 3,
                               .cursorColumn = 3,
                               .rows = {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenModel, PlaceCursorRangesRaiseError5) {
  Screen s;
  EXPECT_NO_THROW(s.Place(25, 1, {}, {}, {}));
  // The upper and lower ends of the ranges are themselves allowed. This call also leaves the
  // cursor at row 1, column 80, which the checks at the end of the test rely on.
  EXPECT_NO_THROW(s.Place(1, 80, 0, 0, 31));
  // Each call breaks one rule: row 1 to 25, column 1 to 80, visible 0 or 1, cursor lines up to 31,
  // foreground 0 to 31, background 0 to 15. A last cursor line without a first one is refused too,
  // though 7 is in range.
  const std::vector<std::function<void()>> bad = {
      [&] { s.Place(26, {}, {}, {}, {}); }, [&] { s.Place(0, {}, {}, {}, {}); },
      [&] { s.Place({}, 0, {}, {}, {}); },  [&] { s.Place({}, 81, {}, {}, {}); },
      [&] { s.Place({}, {}, 2, {}, {}); },  [&] { s.Place({}, {}, {}, 32, {}); },
      [&] { s.Place({}, {}, {}, 1, 32); },  [&] { s.Place({}, {}, {}, {}, 7); },
      [&] { s.SetColors(32, 0); },          [&] { s.SetColors(0, 16); },
      [&] { s.SetColors(-1, 0); }};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    try {
      bad[i]();
      // Reached only when the call did not throw. ADD_FAILURE does not end the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "case " << i << " did not raise";
    } catch (const Fault& e) {
      EXPECT_EQ(e.kind(), Fault::Kind::kOutOfRange) << "case " << i;  // error 5 to the program
    }
  }
  // A refused call changes nothing.
  EXPECT_EQ(s.Cursor().row, 1);
  EXPECT_EQ(s.Cursor().col, 80);
}

TEST(ScreenModel, CursorItemsLeftOutStay) {
  Screen s;
  // A new screen starts with the cursor hidden and both of its lines at 7.
  EXPECT_FALSE(s.Cursor().visible);
  EXPECT_EQ(s.Cursor().first, 7);
  EXPECT_EQ(s.Cursor().last, 7);
  s.Place(4, 9, 1, 0, 7);
  s.Place({}, 12, {}, {}, {});
  EXPECT_EQ(s.Cursor().row, 4);
  EXPECT_EQ(s.Cursor().col, 12);
  EXPECT_TRUE(s.Cursor().visible);
  EXPECT_EQ(s.Cursor().first, 0);
  s.Place({}, {}, {}, 12, {});  // a first line alone sets both
  EXPECT_EQ(s.Cursor().first, 12);
  EXPECT_EQ(s.Cursor().last, 12);
}

TEST(ScreenModel, ColoursGoIntoTheAttribute) {
  EXPECT_EQ(MakeAttr(7, 0), 0x07);
  // The background goes into the upper four bits and the foreground into the lower: 4 * 16 + 3 =
  // 0x43.
  EXPECT_EQ(MakeAttr(3, 4), 0x43);
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  // Foreground 20 is 16 + 4: the 16 becomes the top bit, 0x80, and 4 stays below. Background 9
  // keeps its lower three bits, 1, which gives 0x10. Together that is 0x94.
  EXPECT_EQ(MakeAttr(20, 9), 0x80 | 0x10 | 4);  // blinking red on blue
  Screen s;
  s.SetColors(3, 4);
  s.Write("a");
  EXPECT_EQ(s.At(1, 1).attr, 0x43);
  s.SetColors(14, 1);
  s.Clear();
  // The far corner shows that Clear reaches the whole screen, row 25 included, and uses the
  // colours set just before: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 0x1E}));
  s.Place(24, 1, {}, {}, {});
  s.LineEnd();
  EXPECT_EQ(s.At(24, 1).attr, 0x1E);  // the scrolled-in row is blank in the current colours
}

TEST(ScreenModel, BlanksCounts) {
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(3), "   ");
  // Zero is a valid count and gives an empty text, while a negative one raises a Fault.
  EXPECT_THROW(Blanks(-1), Fault);
}

// Counts the bells it is told, and tells the model whether it wants each cell (so that the model
// paints byte by byte) or takes runs, as a sink that reads the model does.
class CountingSink final : public ScreenSink {
 public:
  explicit CountingSink(bool eachCell) : eachCell_(eachCell) {}
  // Cells, scrolls and clears are ignored because the test compares the models themselves. Bells
  // leave no trace in the values it reads from them, so they are counted here.
  void PutCell(int, int, Cell) override {}
  void ScrollUp(Attr) override {}
  void Clear(Attr) override {}
  void Ring() override { ++rings; }
  bool WantsEachCell() const override { return eachCell_; }
  int rings = 0;

 private:
  bool eachCell_;
};

// A model that paints runs at once (without a sink, and with one that takes runs) against the
// same model painting byte by byte, over random texts rich in tabs, form feeds, cursor moves,
// line ends and rows that run past column 80 and onto row 25: every cell, whether it is known,
// the cursor, the last row written, the screen's text and the bells the same after each step.
TEST(ScreenModel, RunsPaintAsByteByByte) {
  std::mt19937 random(20261226);
  // The length is given as 17 so that it must match the bytes in the literal. The tab is listed
  // three times and so is drawn three times as often as any other byte.
  const std::string bytes = std::string("ab \t\t\t\f\a\x0b\x1c\x1d\x1e\x1f\r\n\x01\"", 17);
  const auto text = [&] {
    std::string t;
    const int pieces = std::uniform_int_distribution<int>(1, 12)(random);
    for (int p = 0; p < pieces; ++p) {
      const char b = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
      // Each piece repeats one byte. 81 is one more than a row and 200 runs over two row ends;
      // with twelve pieces a text can reach 2400 bytes, more than the 2000 cells of the screen.
      // Length 1 is listed twice to be drawn more often.
      const int n = std::vector<int>{1, 1, 2, 7, 30, 81, 200}[random() % 7];
      t.append(static_cast<std::size_t>(n), b);
    }
    return t;
  };
  for (int round = 0; round < 400; ++round) {
    // each is the reference that paints byte by byte; alone has no sink, and runs has one that
    // takes runs.
    Screen each, alone, runs;
    CountingSink eachSink(true), runSink(false);
    // The sinks are set before the first operation, so both count bells from the same point on.
    // They are new in every round, and so are their counts.
    each.SetSink(&eachSink);
    runs.SetSink(&runSink);
    const bool cleared = round % 4 != 0;  // some start on a screen never cleared
    // Gives one operation to all three screens. Random values must be drawn before op is built,
    // since drawing inside it would give each screen a different input.
    const auto all = [&](const std::function<void(Screen&)>& op) {
      op(each);
      op(alone);
      op(runs);
    };
    if (cleared) all([](Screen& s) { s.Clear(); });
    for (int step = 0; step < 12; ++step) {
      const std::string t = text();
      const int row = std::uniform_int_distribution<int>(1, kRows)(random);
      const int col = std::uniform_int_distribution<int>(1, kCols)(random);
      const int fg = std::uniform_int_distribution<int>(0, 31)(random);
      switch (random() % 6) {
        case 0:
          all([&](Screen& s) { s.Place(row, col, {}, {}, {}); });
          break;
        case 1:
          // fg % 8 keeps the background within 0 to 7, and fg covers the whole foreground range,
          // so SetColors does not refuse the call.
          all([&](Screen& s) { s.SetColors(fg, fg % 8); });
          break;
        case 2:
          all([&](Screen& s) { s.Print(t); });
          break;
        case 3:
          all([&](Screen& s) { s.Write(t); });
          break;
        case 4:
          all([&](Screen& s) { s.TabTo(col); });
          break;
        default:
          all([&](Screen& s) { s.PrintEach(t); });
          break;
      }
      // Compared after every step, so a failure names the first step at which the models part,
      // before later operations paint over the difference.
      for (const Screen* s : {&alone, &runs}) {
        SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step));
        ASSERT_EQ(s->Cursor().row, each.Cursor().row);
        ASSERT_EQ(s->Cursor().col, each.Cursor().col);
        ASSERT_EQ(s->LastRowWritten(), each.LastRowWritten());
        ASSERT_EQ(ScreenText(*s), ScreenText(each));
        for (int r = 1; r <= kRows; ++r)
          for (int c = 1; c <= kCols; ++c) {
            // ScreenText leaves out attributes, so the cells are compared one by one as well, and
            // with them whether each cell is known.
            ASSERT_EQ(s->At(r, c), each.At(r, c)) << r << "," << c;
            ASSERT_EQ(s->Known(r, c), each.Known(r, c)) << r << "," << c;
          }
      }
      // The counts add up over the round. alone has no sink to count its bells, so just the two
      // models with sinks are compared.
      ASSERT_EQ(runSink.rings, eachSink.rings);
    }
  }
}

}  // namespace
}  // namespace console
