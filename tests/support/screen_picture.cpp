/*
 * Compares the emulated terminal with a screen drawn as text. ParsePicture turns the drawing into
 * a grid of cells, one line at a time through ParseRow, and Shown reads the terminal into the same
 * form, so Matches can compare the two grids directly. On a mismatch DrawRow writes both grids
 * back in the drawing's notation and Report sets them side by side. ExpectScreen pumps the
 * program's output while it waits for a match, whereas ScreenMatches judges the screen as it
 * stands. Both parse the picture first, because Shown needs a grid of exactly the terminal's size.
 */
#include "screen_picture.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "cp437.h"
#include "utf8.h"

namespace testing_pty {

namespace {

// Cells are equal only when character and key both agree, so colours are compared through their
// keys.
struct Cell {
  char32_t ch;
  char key;  // the legend entry of the cell's colours; '?' for colours the legend lacks
  bool operator==(const Cell&) const = default;
};
using Row = std::vector<Cell>;

struct Picture {
  std::vector<Row> rows;
  bool cursorShown = false;
  // Both count from 1. In a picture read from the terminal they are set even when the cursor is
  // hidden.
  int cursorRow = 0, cursorCol = 0;
};

// The characters of a picture's line; bytes that are not UTF-8 (no picture should hold them)
// become U+FFFD, one for each character they spoil.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  console::Utf8Decoder decoder;
  // The cases move i themselves, because kBroken has to feed the same byte a second time.
  for (std::size_t i = 0; i < s.size();) {
    switch (decoder.Feed(static_cast<unsigned char>(s[i]))) {
      case console::Utf8Decoder::Step::kMore:
        ++i;
        break;
      case console::Utf8Decoder::Step::kChar:
        out.push_back(decoder.Char());
        ++i;
        break;
      case console::Utf8Decoder::Step::kInvalid:
        out.push_back(U'\uFFFD');
        ++i;
        break;
      case console::Utf8Decoder::Step::kBroken:  // the byte starts afresh
        out.push_back(U'\uFFFD');
        break;
    }
  }
  // A sequence cut off by the end of the line still counts as one character.
  if (decoder.Pending()) out.push_back(U'\uFFFD');
  return out;
}

// Counts characters, not bytes: a box-drawing character takes three bytes in UTF-8 but one column
// in the report.
std::size_t Width(std::string_view s) {
  return DecodeUtf8(s).size();
}

// An empty line counts as blank too, so ParsePicture can call line.front() on the lines that get
// past this test.
bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Only ASCII passes, so ParseRow can narrow the character to a char key without loss.
bool IsKey(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9');
}

std::string Quoted(char key) {
  return std::string("'") + key + "'";
}

// One row line parsed: its cells, the columns its "^" marks, how many rows it stands for, or
// what is wrong with it.
struct ParsedRow {
  Row cells;
  // Columns from 1, each that of the cell after the mark; a mark right before the closing bar
  // gives one more than the number of cells.
  std::vector<int> carets;
  int repeat = 1;
  // Empty when the line parsed; otherwise a phrase that ParsePicture puts after "row N".
  std::string error;
};

// Expects a line that starts with a bar, which ParsePicture has checked. With w as ground,
// "|{r:ab}c|*3" gives a and b the key r, c the key w, and a repeat of 3.
ParsedRow ParseRow(std::string_view line, char ground) {
  ParsedRow row;
  // "|...|*N": the row N times.
  const std::size_t star = line.rfind("|*");
  // Only digits up to the end of the line make a repeat count, so a "|*" drawn inside the row, as
  // in "|a|*b|", stays text.
  if (star != std::string_view::npos && star + 2 < line.size() &&
      line.find_first_not_of("0123456789", star + 2) == std::string_view::npos) {
    const std::string_view count = line.substr(star + 2);
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), row.repeat);
    // A count too large for an int sets ec, while 0 parses and is turned away by the second test.
    if (ec != std::errc() || row.repeat < 1) {
      row.error = "repeats " + std::string(count) + " times";
      return row;
    }
    // The closing bar is kept, so the check below treats repeated and single rows alike.
    line = line.substr(0, star + 1);
  }
  const std::vector<char32_t> chars = DecodeUtf8(line);
  // A lone bar would be the opening and the closing one at once, hence at least two characters.
  if (chars.size() < 2 || chars.back() != U'|') {
    row.error = "does not end in a bar";
    return row;
  }
  const std::size_t last = chars.size() - 1;  // the closing bar
  char key = ground;
  bool inEntry = false;
  for (std::size_t i = 1; i < last; ++i) {
    const char32_t ch = chars[i];
    // A brace that does not begin a full "{k:" is drawn as text, and so is "{" within an entry or
    // "}" outside one. Within an entry "}" always closes it.
    if (!inEntry && ch == U'{' && i + 2 < last && IsKey(chars[i + 1]) && chars[i + 2] == U':') {
      key = static_cast<char>(chars[i + 1]);
      if (!kLegend.count(key)) {
        row.error = "names legend entry " + Quoted(key) + ", which the legend lacks";
        return row;
      }
      inEntry = true;
      i += 2;
    } else if (inEntry && ch == U'}') {
      key = ground;
      inEntry = false;
    } else if (ch == U'^') {
      // The mark takes up no cell: in "|ab^c|" two cells are there already, so it marks column 3.
      row.carets.push_back(static_cast<int>(row.cells.size()) + 1);
    } else {
      row.cells.push_back({ch, key});
    }
  }
  if (inEntry) row.error = "leaves a colour entry open";
  return row;
}

// Parses a picture of a screen of rows x cols into picture; what is wrong with it, or "".
std::string ParsePicture(std::string_view text, char ground, int rows, int cols, Picture& picture) {
  // ParseRow checks the keys in braces and this checks the ground, so each key in a parsed picture
  // can be looked up with kLegend.at in Shown.
  if (!kLegend.count(ground))
    return "text outside braces is to be in entry " + Quoted(ground) + ", which the legend lacks";
  int cursors = 0;
  // When no newline is left, end is the text's size and pos becomes one more, which ends the loop.
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (IsBlank(line)) continue;
    // Repeated rows are counted in full: after one line that stands for 20 rows, the next begins
    // at row 21.
    const int first = static_cast<int>(picture.rows.size()) + 1;
    const std::string where = "row " + std::to_string(first);
    if (line.front() != '|')
      return "a line that is not a row (the cursor is marked in its row, before its cell): " +
             std::string(line);
    const ParsedRow row = ParseRow(line, ground);
    if (!row.error.empty()) return where + " " + row.error + ": " + std::string(line);
    // Shown indexes the expected cells by the terminal's columns without a check of its own, so
    // each row must have exactly that width.
    if (static_cast<int>(row.cells.size()) != cols)
      return where + " has " + std::to_string(row.cells.size()) + " cells, not " +
             std::to_string(cols) + ": " + std::string(line);
    // On a screen of 25 rows, a row repeated 6 times from row 21 would reach row 26 and is
    // refused.
    const int lastRow = first + row.repeat - 1;
    if (lastRow > rows)
      return (row.repeat > 1
                  ? "rows " + std::to_string(first) + " to " + std::to_string(lastRow) + " run"
                  : where + " runs") +
             " past the screen's " + std::to_string(rows) + " rows: " + std::string(line);
    if (!row.carets.empty() && row.repeat > 1)
      return where + " marks a cursor in a repeated row: " + std::string(line);
    for (int col : row.carets) {
      if (col > cols)
        return where + " has a cursor with no cell after it (mark a cursor shown on column " +
               std::to_string(cols) + " before that cell): " + std::string(line);
      // The count runs over the whole picture, so a second mark is caught in the same row or in a
      // later one.
      if (++cursors > 1) return where + " marks a second cursor: " + std::string(line);
      picture.cursorShown = true;
      picture.cursorRow = first;
      picture.cursorCol = col;
    }
    picture.rows.insert(picture.rows.end(), static_cast<std::size_t>(row.repeat), row.cells);
  }
  // Too many rows were refused above, so this finds too few. Blank lines do not count: an empty
  // screen row still needs its bars.
  if (static_cast<int>(picture.rows.size()) != rows)
    return "the picture has " + std::to_string(picture.rows.size()) + " rows, not " +
           std::to_string(rows);
  return "";
}

// The terminal's screen as a picture. A cell takes the key of the expected cell when its colours
// are that entry's, so entries with equal colours make no difference; otherwise the first entry
// with its colours, or '?'.
Picture Shown(const PtyTerm& term, const Picture& expected) {
  Picture shown;
  for (int r = 1; r <= term.Rows(); ++r) {
    Row row;
    for (int c = 1; c <= term.Cols(); ++c) {
      const Colors colors = term.ColorsAt(r, c);
      char key =
          expected.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)].key;
      // Trying the expected key first keeps a cell from differing merely because another entry has
      // the same colours.
      if (kLegend.at(key) != colors) {
        key = '?';
        for (const auto& [k, v] : kLegend)
          if (v == colors && key == '?') key = k;
      }
      row.push_back({term.Char(r, c), key});
    }
    shown.rows.push_back(row);
  }
  const Cursor cursor = term.CursorNow();
  shown.cursorShown = cursor.visible;
  // Kept for a hidden cursor as well, so Report can say where it is hidden.
  shown.cursorRow = cursor.row;
  shown.cursorCol = cursor.col;
  return shown;
}

// A picture without a cursor asks for a hidden one, wherever it stands.
bool SameCursor(const Picture& expected, const Picture& shown) {
  if (!expected.cursorShown) return !shown.cursorShown;
  return shown.cursorShown && shown.cursorRow == expected.cursorRow &&
         shown.cursorCol == expected.cursorCol;
}

// Holds only for a shown picture that Shown made against this same expected one, as its keys were
// chosen with that in view.
bool Matches(const Picture& expected, const Picture& shown) {
  return shown.rows == expected.rows && SameCursor(expected, shown);
}

// Row r (from 1) of a picture in normal form, bars included: runs of one key in one "{k:...}",
// entry ground unbraced, and the "^" before the cursor's cell when the cursor is shown there.
std::string DrawRow(const Picture& p, int r, char ground) {
  const Row& row = p.rows[static_cast<std::size_t>(r - 1)];
  // Columns count from 1, so 0 matches no cell and leaves the mark out.
  const int caret = p.cursorShown && p.cursorRow == r ? p.cursorCol : 0;
  std::string out = "|";
  // The key of the run being written. With w as ground, a and b in r followed by c in w come out
  // as "|{r:ab}c|".
  char open = ground;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const Cell& cell = row[i];
    if (cell.key != open) {
      if (open != ground) out += '}';
      if (cell.key != ground) out += std::string("{") + cell.key + ':';
      open = cell.key;
    }
    // Written after any brace that opens here, so the mark stands directly before its cell.
    if (static_cast<int>(i) + 1 == caret) out += '^';
    out += console::Utf8(cell.ch);
  }
  // Closes a run that reaches the last column.
  if (open != ground) out += '}';
  return out + "|";
}

std::string Place(const Picture& p) {
  return "row " + std::to_string(p.cursorRow) + ", column " + std::to_string(p.cursorCol);
}

// Expected and shown side by side, then the cursors, then the colours that '?' stands for.
std::string Report(const Picture& expected, const Picture& shown, char ground,
                   const PtyTerm& term) {
  std::vector<std::string> left, right;
  // Starts from the heading, which is padded too, so the unsigned subtraction in pad cannot wrap.
  // Only the left column is measured, since nothing follows the right one.
  std::size_t width = Width("expected");
  for (int r = 1; r <= static_cast<int>(expected.rows.size()); ++r) {
    left.push_back(DrawRow(expected, r, ground));
    right.push_back(DrawRow(shown, r, ground));
    width = std::max(width, Width(left.back()));
  }
  auto pad = [&](const std::string& s) { return s + std::string(width - Width(s), ' '); };
  std::string out = "the screen does not show the picture (\"!\" marks what differs; text outside ";
  out += "braces is in entry " + Quoted(ground) + ")\n";
  out += "     " + pad("expected") + "   shown\n";
  for (std::size_t r = 0; r < left.size(); ++r) {
    std::string number = std::to_string(r + 1);
    // Right-aligns the number in three columns, "7" getting two blanks; the min keeps longer
    // numbers from wrapping the subtraction.
    number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
    // The drawn rows include the "^", so a row in which only the cursor differs is marked as well.
    out +=
        (left[r] == right[r] ? " " : "!") + number + " " + pad(left[r]) + "   " + right[r] + "\n";
  }
  out += std::string(SameCursor(expected, shown) ? " " : "!") + "cursor: expected " +
         (expected.cursorShown ? Place(expected) : "hidden") + ", shown " +
         (shown.cursorShown ? Place(shown) : "hidden at " + Place(shown)) + "\n";
  // Pairs of colours already listed, so that each is reported once, at the first cell that has it.
  std::vector<Colors> named;
  for (int r = 1; r <= term.Rows(); ++r)
    for (int c = 1; c <= term.Cols(); ++c) {
      const Colors colors = term.ColorsAt(r, c);
      if (shown.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)].key != '?' ||
          std::find(named.begin(), named.end(), colors) != named.end())
        continue;
      named.push_back(colors);
      out += "\"?\": colours the legend lacks, fg " + std::to_string(colors.fg) + " bg " +
             std::to_string(colors.bg) + (colors.blink ? " blinking" : "") + ", first at row " +
             std::to_string(r) + ", column " + std::to_string(c) + "\n";
    }
  return out;
}

::testing::AssertionResult Compare(const PtyTerm& term, const Picture& expected, char ground) {
  const Picture shown = Shown(term, expected);
  if (Matches(expected, shown)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Report(expected, shown, ground, term);
}

}  // namespace

::testing::AssertionResult ScreenMatches(const PtyTerm& term, char ground,
                                         std::string_view picture) {
  Picture expected;
  const std::string error = ParsePicture(picture, ground, term.Rows(), term.Cols(), expected);
  if (!error.empty()) return ::testing::AssertionFailure() << "bad picture: " << error;
  return Compare(term, expected, ground);
}

::testing::AssertionResult ExpectScreen(PtyTerm& term, char ground, std::string_view picture,
                                        std::chrono::milliseconds timeout) {
  Picture expected;
  // Parsed before the wait, so a malformed picture fails at once and not after the time-out.
  const std::string error = ParsePicture(picture, ground, term.Rows(), term.Cols(), expected);
  if (!error.empty()) return ::testing::AssertionFailure() << "bad picture: " << error;
  // The result is not needed, since Compare reads the screen again and decides. Once Wait has seen
  // the program end, its output is complete and there is nothing to wait for.
  term.WaitFor([&] { return term.Ended() || Matches(expected, Shown(term, expected)); }, timeout);
  return Compare(term, expected, ground);
}

::testing::AssertionResult ScreenShown(const char*, const char*, const char*, PtyTerm& term,
                                       char ground, std::string_view picture) {
  // The unnamed strings are the argument texts that GoogleTest hands to a predicate formatter; the
  // report does without them. The wait lasts for ExpectScreen's default time-out.
  return ExpectScreen(term, ground, picture);
}

}  // namespace testing_pty
