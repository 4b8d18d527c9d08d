// The console's rules, checked on the screen model directly.
#include "screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "console.h"

namespace console {
namespace {

std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int c = 1; c <= kCols; ++c) text += static_cast<char>(s.At(row, c).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct RuleCase {
  const char* name;
  std::function<void(Screen&)> ops;
  int row, col;  // the model's position, 81 for the column-81 state
  int cursorColumn;
  std::vector<std::pair<int, std::string>> rows;  // row texts that must stand afterwards
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ScreenRules, PositionAndCells) {
  const RuleCase& c = GetParam();
  Screen s;
  c.ops(s);
  EXPECT_EQ(s.Cursor().row, c.row);
  EXPECT_EQ(s.Cursor().col, c.col);
  EXPECT_EQ(s.Column(), c.cursorColumn);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(RowText(s, row), text) << "row " << row;
}

const std::string k85(85, 'x');

INSTANTIATE_TEST_SUITE_P(
    Model, ScreenRules,
    ::testing::Values(
        RuleCase{"WriteAdvances",
                 [](Screen& s) {
                   s.Place(3, 1, {}, {}, {});
                   s.Write("abc");
                 },
                 3,
                 4,
                 4,
                 {{3, "abc"}}},
        RuleCase{"Column80LeavesColumn81",
                 [](Screen& s) {
                   s.Place(3, 80, {}, {}, {});
                   s.Write("x");
                 },
                 3,
                 81,
                 1,
                 {{3, std::string(79, ' ') + "x"}, {4, ""}}},
        RuleCase{"CharacterAfterColumn81StartsNextRow",
                 [](Screen& s) {
                   s.Place(3, 80, {}, {}, {});
                   s.Write("x");
                   s.Write("y");
                 },
                 4,
                 2,
                 2,
                 {{4, "y"}}},
        RuleCase{"TooLongForRowStartsOnNext",
                 [](Screen& s) {
                   s.Place(3, 75, {}, {}, {});
                   s.Write("1234567");
                 },
                 4,
                 8,
                 8,
                 {{3, ""}, {4, "1234567"}}},
        RuleCase{"ExactlyFillingRowStays",
                 [](Screen& s) {
                   s.Place(3, 75, {}, {}, {});
                   s.Write("123456");
                 },
                 3,
                 81,
                 1,
                 {{3, std::string(74, ' ') + "123456"}}},
        RuleCase{"LongTextFromColumn1Wraps",
                 [](Screen& s) {
                   s.Place(3, 1, {}, {}, {});
                   s.Write(k85);
                 },
                 4,
                 6,
                 6,
                 {{3, std::string(80, 'x')}, {4, "xxxxx"}}},
        RuleCase{"LineEndFromRow24Scrolls",
                 [](Screen& s) {
                   s.Place(1, 1, {}, {}, {});
                   s.Write("one");
                   s.Place(2, 1, {}, {}, {});
                   s.Write("two");
                   s.Place(25, 1, {}, {}, {});
                   s.Write("bottom");
                   s.Place(24, 1, {}, {}, {});
                   s.Write("last");
                   s.LineEnd();
                 },
                 24,
                 1,
                 1,
                 {{1, "two"}, {23, "last"}, {24, ""}, {25, "bottom"}}},
        RuleCase{"LineEndFromRow25ScrollsRows1To24",
                 [](Screen& s) {
                   s.Place(1, 1, {}, {}, {});
                   s.Write("one");
                   s.Place(25, 1, {}, {}, {});
                   s.Write("bottom");
                   s.LineEnd();
                 },
                 24,
                 1,
                 1,
                 {{1, ""}, {25, "bottom"}}},
        RuleCase{"WrapOnRow25ScrollsAndGoesOnFromRow24",
                 [](Screen& s) {
                   s.Place(25, 79, {}, {}, {});
                   s.Write("abc");
                 },
                 24,
                 4,
                 4,
                 {{24, "abc"}, {25, ""}}},
        RuleCase{"TabToWritesBlanksUpToTarget",
                 [](Screen& s) {
                   s.Place(5, 1, {}, {}, {});
                   s.Write("123456789");
                   s.TabTo(20);
                   s.Write("x");
                 },
                 5,
                 21,
                 21,
                 {{5, "123456789          x"}}},
        RuleCase{"TabToLeftOfPositionStartsNextRow",
                 [](Screen& s) {
                   s.Place(5, 10, {}, {}, {});
                   s.TabTo(5);
                 },
                 6,
                 5,
                 5,
                 {}},
        RuleCase{"TabToSameColumnDoesNothing",
                 [](Screen& s) {
                   s.Place(5, 10, {}, {}, {});
                   s.TabTo(10);
                 },
                 5,
                 10,
                 10,
                 {}},
        RuleCase{"TabToWrapsTargetModulo80",
                 [](Screen& s) {
                   s.Place(5, 1, {}, {}, {});
                   s.TabTo(85);
                 },
                 5,
                 5,
                 5,
                 {}},
        RuleCase{"TabToBelow1IsColumn1",
                 [](Screen& s) {
                   s.Place(5, 7, {}, {}, {});
                   s.TabTo(-3);
                 },
                 6,
                 1,
                 1,
                 {}},
        RuleCase{"TabToFromColumn81",
                 [](Screen& s) {
                   s.Place(5, 80, {}, {}, {});
                   s.Write("x");
                   s.TabTo(3);
                 },
                 6,
                 3,
                 3,
                 {}},
        RuleCase{"EmptyTextChangesNothing",
                 [](Screen& s) {
                   s.Place(5, 80, {}, {}, {});
                   s.Write("x");
                   s.Write("");
                 },
                 5,
                 81,
                 1,
                 {}},
        RuleCase{"ClearBlanksAndHomes",
                 [](Screen& s) {
                   s.Place(5, 5, {}, {}, {});
                   s.Write("abc");
                   s.Clear();
                 },
                 1,
                 1,
                 1,
                 {{5, ""}}},
        RuleCase{"StartOnRow25ScrollsAtFirstOperation",
                 [](Screen& s) {
                   s.Place(2, 1, {}, {}, {});
                   s.Write("two");
                   s.SetStart(25, 9);
                   s.Place(1, 1, {}, {}, {});
                 },
                 1,
                 1,
                 1,
                 {{1, "two"}, {2, ""}}},
        RuleCase{"StartOnRow25WriteGoesOnFromRow24",
                 [](Screen& s) {
                   s.SetStart(25, 9);
                   s.Write("ab");
                 },
                 24,
                 11,
                 11,
                 {{24, "        ab"}}},
        RuleCase{
            "StartBelowScreenCountsAsRow25", [](Screen& s) { s.SetStart(40, 3); }, 25, 3, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenModel, PlaceCursorRangesRaiseError5) {
  Screen s;
  EXPECT_NO_THROW(s.Place(25, 1, {}, {}, {}));
  EXPECT_NO_THROW(s.Place(1, 80, 0, 0, 31));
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
      ADD_FAILURE() << "case " << i << " did not raise";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), 5) << "case " << i;
    }
  }
  // A refused call changes nothing.
  EXPECT_EQ(s.Cursor().row, 1);
  EXPECT_EQ(s.Cursor().col, 80);
}

TEST(ScreenModel, CursorItemsLeftOutStay) {
  Screen s;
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
  EXPECT_EQ(MakeAttr(3, 4), 0x43);
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(20, 9), 0x80 | 0x10 | 4);  // blinking red on blue
  Screen s;
  s.SetColors(3, 4);
  s.Write("a");
  EXPECT_EQ(s.At(1, 1).attr, 0x43);
  s.SetColors(14, 1);
  s.Clear();
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 0x1E}));
  s.Place(24, 1, {}, {}, {});
  s.LineEnd();
  EXPECT_EQ(s.At(24, 1).attr, 0x1E);  // the scrolled-in row is blank in the current colours
}

TEST(ScreenModel, BlanksCounts) {
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_THROW(Blanks(-1), BasicError);
}

}  // namespace
}  // namespace console
