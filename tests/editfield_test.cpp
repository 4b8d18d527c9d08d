// EditField key by key against the console model.
#include <gtest/gtest.h>

#include <limits>

#include "console.h"
#include "fault.h"
#include "qoredit.h"
#include "script_face.h"

namespace {

// Drives qoredit::EditField with scripted keys and checks what it leaves behind: the text, the
// exit key, the cursor, the cells and the bells. A test installs a ScriptFace holding its keys,
// calls EditField, then reads the result from its own variables, from console::Model() and from
// what the face recorded. The model is shared by the tests, so the face has to be in place before
// the call and the checks have to follow it directly. Tables cover the ordinary edits, fields that
// touch column 80 and fields that must be refused.
const std::string kLeft = ExtendedKey(scan::kLeft), kRight = ExtendedKey(scan::kRight),
                  kIns = ExtendedKey(scan::kIns), kDel = ExtendedKey(scan::kDel),
                  kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd),
                  kUp = ExtendedKey(scan::kUp), kDown = ExtendedKey(scan::kDown),
                  kPgUp = ExtendedKey(scan::kPgUp), kPgDn = ExtendedKey(scan::kPgDn),
                  kF1 = ExtendedKey(scan::kF1), kF10 = ExtendedKey(scan::kF10),
                  kShiftF1 = ExtendedKey(scan::kShiftF1);
const std::string kEnter(1, key::kEnter), kEsc(1, key::kEsc), kTab(1, key::kTab),
    kBs(1, key::kBackspace);
// A 10-cell field here covers columns 20 to 29, so an expected col is 20 plus the cursor's offset
// in the text; 30 means just past a full field.
constexpr int kRow = 3, kColumn = 20;
constexpr qoredit::FieldColours kFieldColours{.foreground = 3, .background = 4};

struct EditCase {
  const char* name;
  std::string text = "";
  int width = 10;
  int numeric = 0;
  // 0 makes keys such as Tab, Home and F1 count as rejected; a nonzero value lets them end the
  // edit. The same variable brings back the code of the key that ended it.
  int exitKeyIn = 0;
  std::vector<std::string> keys;
  // Takes its default from the member above, so text has to stay declared before it: members are
  // initialised in order of declaration.
  std::string textOut = text;
  int exitKeyOut = key::kEnter;
  // Has no default: a row that leaves it out expects column 0, which matches no field here, so
  // each row must state it.
  int col;
  int bells = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase; without it a failing case would be printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

std::string FieldCells(int width) {
  std::string cells;
  for (int c = kColumn; c < kColumn + width; ++c)
    cells += static_cast<char>(console::Model().At(kRow, c).ch);
  return cells;
}

class EditFieldCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFieldCases, TextKeyCursorCellsAndBells) {
  const EditCase& c = GetParam();
  // The bells and writes checked below are read through this reference, so the face must still be
  // the installed one when the edit returns.
  ScriptFace& face = ScriptFace::Use(c.keys);
  std::string text = c.text;
  int exitKey = c.exitKeyIn;
  qoredit::EditField({kRow, kColumn, c.width}, kFieldColours, c.numeric, exitKey, text);

  EXPECT_EQ(text, c.textOut);
  EXPECT_EQ(exitKey, c.exitKeyOut);
  const console::CursorState& cur = console::Model().Cursor();
  EXPECT_EQ(cur.row, kRow);
  EXPECT_EQ(cur.col, c.col);
  // The edit hands back a hidden cursor with shape 7 to 7, even when it ended in insert mode.
  EXPECT_FALSE(cur.visible);
  EXPECT_EQ(cur.first, 7);
  EXPECT_EQ(cur.last, 7);
  EXPECT_EQ(console::Model().Foreground(), 3);
  EXPECT_EQ(console::Model().Background(), 4);
  // The field shows the text and then blanks, in its colours; nothing was written elsewhere.
  std::string cells = c.textOut;
  // Pads to the field's width: "ab" in 10 cells is compared as "ab" and 8 blanks, so a character
  // left over from a longer text shows up.
  cells.resize(static_cast<std::size_t>(c.width), ' ');
  EXPECT_EQ(FieldCells(c.width), cells);
  // Background 4 in the high half and foreground 3 in the low half give 4 * 16 + 3 = 0x43.
  for (int col = kColumn; col < kColumn + c.width; ++col)
    EXPECT_EQ(console::Model().At(kRow, col).attr, 0x43) << col;
  // Looks at each write recorded, not at the final screen, so a stray cell that was later restored
  // still fails.
  for (const auto& [row, col] : face.written) {
    EXPECT_EQ(row, kRow);
    EXPECT_GE(col, kColumn);
    EXPECT_LT(col, kColumn + c.width);
  }
  EXPECT_EQ(static_cast<int>(face.bellsAfterKey.size()), c.bells);
}

const std::string kFull = "abcdefghij";
// Built from kRight, which is defined earlier in this file. Such strings are initialised at run
// time in order of definition, so moving this above kRight would copy a string that is not yet
// constructed.
const std::vector<std::string> k3Right = {kRight, kRight, kRight};

// Joins runs of repeated keys and short lists into one script, so that a table row can write nine
// Rights followed by a few single keys.
std::vector<std::string> Keys(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// Nine Rights go from column 20 to 29, the last character of kFull; the tenth reaches 30, just
// past it, and one more is refused with a bell. Typing Z at 29 also moves to 30, where Q is
// refused and Left returns to 29.
const std::vector<std::string> k9Right(9, kRight), k10Right(10, kRight);

// One edit a row: what differs from an empty 10-cell field ended by Enter with no bell. The text
// comes back unchanged unless textOut says otherwise; col is where the cursor ends.
// clang-format off
const EditCase kEditCases[] = {
    {.name = "EmptyEnter", .keys = {kEnter}, .col = 20},
    {.name = "EmptyRejectsMovesAndDeletes", .keys = {kLeft, kRight, kDel, kBs, kEnter}, .col = 20, .bells = 4},
    {.name = "EmptyAppends", .keys = {"a", "b", kEnter}, .textOut = "ab", .col = 22},
    {.name = "Overtype", .text = "hello", .keys = {kRight, "J", kEnter}, .textOut = "hJllo", .col = 22},
    {.name = "Insert", .text = "hello", .keys = {kRight, kIns, "J", kEnter}, .textOut = "hJello", .col = 22},
    {.name = "InsertWhenFullIsRejected", .text = kFull, .keys = {kIns, "x", kEnter}, .col = 20, .bells = 1},
    {.name = "OvertypeLastCellThenOnlyLeft", .text = kFull, .keys = Keys({k9Right, {"Z", "Q", kLeft, kEnter}}), .textOut = "abcdefghiZ", .col = 29, .bells = 1},
    {.name = "RightFromLastCharacterOfFullText", .text = kFull, .keys = Keys({k10Right, {kRight, kEnter}}), .col = 30, .bells = 1},
    {.name = "AfterShortTextAppendsInEitherMode", .text = "abc", .keys = Keys({k3Right, {kRight, kDel, kIns, "d", kEnter}}), .textOut = "abcd", .col = 24, .bells = 2},
    {.name = "BackspaceAtTheEnd", .text = "abc", .keys = Keys({k3Right, {kBs, kEnter}}), .textOut = "ab", .col = 22},
    {.name = "BackspaceInTheMiddle", .text = "abcd", .keys = {kRight, kRight, kBs, kEnter}, .textOut = "acd", .col = 21},
    {.name = "BackspaceOnFirstCellIsRejected", .text = "abc", .keys = {kBs, kEnter}, .col = 20, .bells = 1},
    {.name = "DelOnLastCharacter", .text = "abc", .keys = {kRight, kRight, kDel, kEnter}, .textOut = "ab", .col = 22},
    {.name = "DelInTheMiddle", .text = "abcd", .keys = {kRight, kDel, kEnter}, .textOut = "acd", .col = 21},
    {.name = "RejectedCodes", .text = "abc", .keys = {"~", "\x7f", "\x80", "\xff", "\x01", "\n", "\x1a", kShiftF1, kEnter}, .col = 20, .bells = 8},
    {.name = "ExitKeysOffAreRejected", .text = "abc", .keys = {kF1, kF10, kHome, kEnd, kUp, kDown, kPgUp, kPgDn, kTab, kEnter}, .col = 20, .bells = 9},
    {.name = "MovesNeverEndTheEdit", .text = "abc", .exitKeyIn = -1, .keys = {kIns, kIns, kRight, kLeft, kDel, kEnter}, .textOut = "bc", .col = 20},
    {.name = "EscReturnsTheEditedText", .text = "abc", .keys = {"x", kEsc}, .textOut = "xbc", .exitKeyOut = key::kEsc, .col = 21},
    {.name = "NumericTakesDigitsAndPoints", .numeric = 1, .keys = {"1", ".", "a", " ", "-", "9", kEnter}, .textOut = "1.9", .col = 23, .bells = 3},
    {.name = "NumericMinusOvertypesFirstCell", .text = "12", .numeric = 1, .keys = {"-", kEnter}, .textOut = "-2", .col = 21},
    {.name = "NumericMinusInsertsInFirstCell", .text = "12", .numeric = 1, .keys = {kIns, "-", kEnter}, .textOut = "-12", .col = 21},
    {.name = "WideFieldOfThePrompts", .text = "SCREEN.TXT", .width = 45, .keys = {"a", kEnter}, .textOut = "aCREEN.TXT", .col = 21},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, EditFieldCases, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditField, ExitKeysOnEndTheEditWithTheirCodes) {
  // Enter, Esc and Tab come back as their character codes, the extended keys as their scan codes.
  const std::pair<std::string, int> keys[] = {{kTab, key::kTab},
                                              {kF1, scan::kF1},
                                              {ExtendedKey(scan::kF1 + 1), scan::kF1 + 1},
                                              {ExtendedKey(scan::kF1 + 5), scan::kF1 + 5},
                                              {kF10, scan::kF10},
                                              {kHome, scan::kHome},
                                              {kUp, scan::kUp},
                                              {kPgUp, scan::kPgUp},
                                              {kEnd, scan::kEnd},
                                              {kDown, scan::kDown},
                                              {kPgDn, scan::kPgDn},
                                              {kEnter, key::kEnter},
                                              {kEsc, key::kEsc}};
  // The z overtypes the a before the exit key arrives, so each round also shows that the edit is
  // kept whichever key ends it.
  for (const auto& [key, code] : keys) {
    ScriptFace& face = ScriptFace::Use({"z", key});
    std::string text = "abc";
    int exitKey = 13;
    qoredit::EditField({kRow, kColumn, 10}, kFieldColours, 0, exitKey, text);
    EXPECT_EQ(exitKey, code);
    EXPECT_EQ(text, "zbc");
    EXPECT_TRUE(face.bellsAfterKey.empty());
  }
}

TEST(EditField, EachRejectedKeyGetsOneBellRightAfterIt) {
  // Bells are noted by the number of keys taken so far. Up is key 2 and ~ is key 3; the first two
  // Backspaces empty "ab", so the next two, keys 7 and 8, are refused.
  ScriptFace& face = ScriptFace::Use({"a", kUp, "~", "b", kBs, kBs, kBs, kBs, kEnter});
  std::string text;
  int exitKey = 0;
  qoredit::EditField({kRow, kColumn, 10}, kFieldColours, 0, exitKey, text);
  EXPECT_EQ(face.bellsAfterKey, (std::vector<std::size_t>{2, 3, 7, 8}));
}

TEST(EditField, InsertModeAndItsShapeDoNotSurviveTheCall) {
  // One script serves both calls: the first takes Ins and Enter, the second x and Enter.
  // Installing a new face between them could hide state that outlives a call.
  ScriptFace::Use({kIns, kEnter, "x", kEnter});
  std::string text = "ab";
  int exitKey = 0;
  qoredit::EditField({kRow, kColumn, 10}, kFieldColours, 0, exitKey, text);
  EXPECT_EQ(console::Model().Cursor().first, 7);
  qoredit::EditField({kRow, kColumn, 10}, kFieldColours, 0, exitKey, text);
  // Had insert mode carried over, this would be "xab".
  EXPECT_EQ(text, "xb");  // overtype again
}

TEST(EditField, InsertShapeWhileEditing) {
  // The cursor is shown on the field with scan lines 0-7 in insert mode.
  struct ShapeFace : ScriptFace {
    using ScriptFace::ScriptFace;
    // Samples the cursor before handing out a key, so entry n shows the effect of the keys before
    // it: 7 at the start, 0 after the first Ins, 7 again after the second.
    std::optional<console::Key> TakeKey() override {
      shapes.push_back(console::Model().Cursor().first);
      visible.push_back(console::Model().Cursor().visible);
      return ScriptFace::TakeKey();
    }
    std::vector<int> shapes;
    std::vector<bool> visible;
  };
  auto owned = std::make_unique<ShapeFace>(std::vector<std::string>{kIns, kIns, kEnter});
  // Taken before the move, which leaves owned empty; the object itself stays where it is on the
  // heap.
  ShapeFace& face = *owned;
  console::UseFace(std::move(owned));
  std::string text = "ab";
  int exitKey = 0;
  qoredit::EditField({kRow, kColumn, 10}, kFieldColours, 0, exitKey, text);
  EXPECT_EQ(face.shapes, (std::vector<int>{7, 0, 7}));
  EXPECT_EQ(face.visible, (std::vector<bool>{true, true, true}));
}

TEST(EditField, TextLongerThanTheFieldIsError5) {
  ScriptFace::Use({kEnter});
  std::string text = "too long for it";
  int exitKey = 0;
  try {
    qoredit::EditField({kRow, kColumn, 5}, kFieldColours, 0, exitKey, text);
    // FAIL records the failure and returns from the test; it is not a console::Fault, so the
    // handler below does not swallow it.
    FAIL() << "no error";
  } catch (const console::Fault& e) {
    EXPECT_EQ(e.kind(), console::Fault::Kind::kOutOfRange);  // error 5 to the program
  }
}

// A field anywhere on the screen: where it lies, what it holds, the keys, and what comes back.
struct PlacedCase {
  const char* name;
  // The table names members in this order, as designated initialisers must; column and width have
  // no default and are given in each row.
  int row = 3, column, width;
  std::string text = "";
  std::vector<std::string> keys;
  std::string textOut = text;
  int col;  // 81: just past column 80, after a character written there
  int bells;
};

TEST(EditField, FieldsThatEndInTheLastColumn) {
  const std::string k80a(kCols, 'a');
  // From column 1, 80 Rights over a full row end at 81, and 80 Lefts bring the cursor back to 1,
  // so one more of either is refused.
  const std::vector<std::string> k80x(kCols, "x"), k80Right(kCols, kRight), k80Left(kCols, kLeft);
  // clang-format off
  const PlacedCase cases[] = {
      {.name = "OvertypeTheLastCellThenOnlyLeft", .column = 71, .width = 10, .text = kFull, .keys = Keys({k9Right, {"Z", "Q", kRight, kDel, kLeft, "Y", kEnter}}), .textOut = "abcdefghiY", .col = 81, .bells = 3},
      {.name = "AppendToTheLastCellAndBackspace", .column = 71, .width = 10, .text = "abcdefghi", .keys = Keys({k9Right, {"j", "k", kBs, kBs, kEnter}}), .textOut = "abcdefgh", .col = 79, .bells = 1},
      {.name = "InsertAndDeleteAtTheEdge", .column = 76, .width = 5, .text = "abcd", .keys = {kRight, kRight, kRight, kIns, "X", "Y", kIns, kRight, kDel, kLeft, kDel, kEnter}, .textOut = "abcX", .col = 80, .bells = 2},
      // Column 1 to 80: after the last cell CursorColumn gives 1, the field's first cell.
      {.name = "TheWholeBottomRow", .row = kRows, .column = 1, .width = kCols, .keys = Keys({k80x, {"y", kLeft, kDel, kBs, kEnter}}), .textOut = std::string(kCols - 2, 'x'), .col = kCols - 1, .bells = 1},
      {.name = "TheWholeRowFilledThenLeftToTheStart", .row = 1, .column = 1, .width = kCols, .text = k80a, .keys = Keys({k80Right, {"b", kRight}, k80Left, {kLeft, "c", kEnter}}), .textOut = std::string(1, 'c').append(kCols - 1, 'a'), .col = 2, .bells = 3},
      // No cells: every character is refused, and the cursor stays on the column.
      {.name = "WidthZeroInTheLastColumn", .column = kCols, .width = 0, .keys = {"a", kBs, kEnter}, .col = kCols, .bells = 2},
  };
  // clang-format on
  for (const PlacedCase& c : cases) {
    // The cases share one test, so the name is what tells a failure in one from a failure in
    // another.
    SCOPED_TRACE(c.name);
    ScriptFace& face = ScriptFace::Use(c.keys);
    std::string text = c.text;
    int exitKey = 0;
    qoredit::EditField({c.row, c.column, c.width}, kFieldColours, 0, exitKey, text);
    EXPECT_EQ(text, c.textOut);
    EXPECT_EQ(exitKey, key::kEnter);
    EXPECT_EQ(console::Model().Cursor().row, c.row);
    EXPECT_EQ(console::Model().Cursor().col, c.col);
    EXPECT_EQ(static_cast<int>(face.bellsAfterKey.size()), c.bells);
    std::string cells, shown = c.textOut;
    shown.resize(static_cast<std::size_t>(c.width), ' ');
    // With width 0 this loop does not run, and both strings compared are empty.
    for (int col = c.column; col < c.column + c.width; ++col)
      cells += static_cast<char>(console::Model().At(c.row, col).ch);
    EXPECT_EQ(cells, shown);
    // Writing the bottom row's last cell is where a console would scroll, so the case that fills
    // row kRows depends on this check.
    EXPECT_FALSE(face.scrolled);
    for (const auto& [row, col] : face.written) {
      EXPECT_EQ(row, c.row);
      EXPECT_GE(col, c.column);
      EXPECT_LT(col, c.column + c.width);
    }
  }
}

struct Geometry {
  // These defaults fit the screen, so a case is refused for the members it sets itself.
  int row = 3, column = 20, width = 10;
  std::string text = "";
};

TEST(EditField, AFieldThatDoesNotFitIsError5BeforeAnythingIsDrawn) {
  // The extremes catch careless arithmetic: column 2 plus width kMax overflows an int, and a
  // column of kMin would pass a test of the right edge alone.
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const Geometry cases[] = {
      {.width = 62},  // ends in column 81
      {.column = 80, .width = 2, .text = "ab"},
      {.column = 1, .width = 81},
      {.column = 71, .width = 11, .text = "SCREEN.TXT"},
      {.column = 2, .width = kMax},
      {.width = -1},  // fewer than no cells
      {.column = 0},
      {.column = 81, .width = 0},
      {.column = kMin},
      {.row = 0},
      {.row = kRows + 1},
  };
  for (const Geometry& g : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "row " << g.row << " column " << g.column << " width " << g.width);
    // If a field were wrongly accepted, these keys would let the edit finish, with a changed text
    // and exit key for the checks below to catch.
    ScriptFace& face = ScriptFace::Use({"x", kEnter});
    // Colours and cursor differ from those an edit sets, so a change made before the refusal
    // cannot go unnoticed.
    console::SetColors(2, 1);
    console::PlaceCursor(7, 9, 1);
    // Forgets anything written during the setup, leaving just the writes of EditField to be
    // checked.
    face.written.clear();
    std::string text = g.text;
    int exitKey = -1;
    try {
      qoredit::EditField({g.row, g.column, g.width}, kFieldColours, 0, exitKey, text);
      // Unlike FAIL this does not return, so the checks after the handler and the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const console::Fault& e) {
      EXPECT_EQ(e.kind(), console::Fault::Kind::kOutOfRange);  // error 5 to the program
    }
    // Nothing drawn or changed: no cell, colours and cursor as they were, the arguments kept.
    EXPECT_TRUE(face.written.empty());
    EXPECT_EQ(console::Model().Foreground(), 2);
    EXPECT_EQ(console::Model().Background(), 1);
    EXPECT_EQ(console::Model().Cursor().row, 7);
    EXPECT_EQ(console::Model().Cursor().col, 9);
    EXPECT_TRUE(console::Model().Cursor().visible);
    EXPECT_EQ(exitKey, -1);
    EXPECT_EQ(text, g.text);
    EXPECT_TRUE(face.bellsAfterKey.empty());
  }
}

TEST(EditField, IsNumChar) {
  // True is -1 and false is 0, so compare with these values and not with 1.
  for (const char* yes : {"0", "5", "9", "."}) EXPECT_EQ(qoredit::IsNumChar(yes), -1) << yes;
  // The minus is a no here although a numeric field accepts it in its first cell: that depends on
  // the position, which a single character cannot tell.
  for (const char* no : {"-", "a", " ", "+", ","}) EXPECT_EQ(qoredit::IsNumChar(no), 0) << no;
}

}  // namespace
