#include "screen_picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cp437.h"

namespace testing_pty {

namespace {

struct Cell {
  char32_t ch;
  char key;  // the legend entry of the cell's colours; '?' for colours the legend lacks
  bool operator==(const Cell&) const = default;
};
using Row = std::vector<Cell>;

struct Picture {
  std::vector<Row> rows;
  bool cursorShown = false;
  int cursorRow = 0, cursorCol = 0;
};

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::size_t Width(std::string_view s) {
  return DecodeUtf8(s).size();
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// One picture line that holds a row, bars included, parsed.
struct ParsedRow {
  Row cells;
  std::vector<int> columnOf;  // per character of the line: the column it draws; 0 for a marker
  std::vector<int> carets;    // the columns of the "^" in the row
  bool entryLeftOpen = false;
};

ParsedRow ParseRow(const std::vector<char32_t>& line, const Legend& legend) {
  ParsedRow row;
  row.columnOf.assign(line.size(), 0);
  char key = '0';
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const char32_t ch = line[i];
    if (key == '0' && ch == U'{' && i + 2 < line.size() && line[i + 1] < 0x80 &&
        line[i + 2] == U':' && legend.count(static_cast<char>(line[i + 1]))) {
      key = static_cast<char>(line[i + 1]);
      i += 2;
    } else if (key != '0' && ch == U'}') {
      key = '0';
    } else {
      row.cells.push_back({ch == U'^' ? U' ' : ch, key});
      row.columnOf[i] = static_cast<int>(row.cells.size());
      if (ch == U'^') row.carets.push_back(row.columnOf[i]);
    }
  }
  row.entryLeftOpen = key != '0';
  return row;
}

// Parses a picture of a screen of rows x cols into picture; what is wrong with it, or "".
std::string ParsePicture(std::string_view text, const Legend& legend, int rows, int cols,
                         Picture& picture) {
  if (!legend.count('0')) return "the legend has no entry '0' for text outside braces";
  ParsedRow above;  // the last row, for a cursor line under it
  int carets = 0;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string where = "row " + std::to_string(picture.rows.size() + 1);
    const std::size_t caret = line.find('^');
    if (!line.empty() && line.front() == '|') {
      const std::vector<char32_t> chars = DecodeUtf8(line);
      if (chars.size() < 2 || chars.back() != U'|')
        return where + " does not end in a bar: " + std::string(line);
      ParsedRow row = ParseRow(chars, legend);
      if (row.entryLeftOpen) return where + " leaves a colour entry open: " + std::string(line);
      if (static_cast<int>(row.cells.size()) != cols)
        return where + " has " + std::to_string(row.cells.size()) + " cells, not " +
               std::to_string(cols) + ": " + std::string(line);
      for (int col : row.carets) {
        picture.cursorShown = true;
        picture.cursorRow = static_cast<int>(picture.rows.size()) + 1;
        picture.cursorCol = col;
        ++carets;
      }
      picture.rows.push_back(row.cells);
      above = std::move(row);
    } else if (caret != std::string_view::npos && IsBlank(line.substr(0, caret)) &&
               IsBlank(line.substr(caret + 1))) {
      const std::size_t at = Width(line.substr(0, caret));
      if (picture.rows.empty()) return "a cursor line before the first row";
      if (at >= above.columnOf.size() || above.columnOf[at] == 0)
        return "the cursor line under row " + std::to_string(picture.rows.size()) +
               " points at no cell: " + std::string(line);
      picture.cursorShown = true;
      picture.cursorRow = static_cast<int>(picture.rows.size());
      picture.cursorCol = above.columnOf[at];
      ++carets;
    } else if (!IsBlank(line)) {
      return "a line that is neither a row nor a cursor line: " + std::string(line);
    }
  }
  if (static_cast<int>(picture.rows.size()) != rows)
    return "the picture has " + std::to_string(picture.rows.size()) + " rows, not " +
           std::to_string(rows);
  if (carets > 1) return "the picture has " + std::to_string(carets) + " cursors";
  return "";
}

// The terminal's screen as a picture. A cell takes the key of the expected cell when its colours
// are that entry's, so entries with equal colours make no difference; otherwise the first entry
// with its colours, or '?'.
Picture Shown(const PtyTerm& term, const Legend& legend, const Picture& expected) {
  Picture shown;
  for (int r = 1; r <= term.Rows(); ++r) {
    Row row;
    for (int c = 1; c <= term.Cols(); ++c) {
      const Colors colors = term.ColorsAt(r, c);
      char key =
          expected.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)].key;
      if (legend.at(key) != colors) {
        key = '?';
        for (const auto& [k, v] : legend)
          if (v == colors && key == '?') key = k;
      }
      row.push_back({term.Char(r, c), key});
    }
    shown.rows.push_back(row);
  }
  const Cursor cursor = term.CursorNow();
  shown.cursorShown = cursor.visible;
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

bool Matches(const Picture& expected, const Picture& shown) {
  return shown.rows == expected.rows && SameCursor(expected, shown);
}

// A row in normal form, bars included: runs of one key in one "{k:...}", entry '0' unbraced.
std::string DrawRow(const Row& row) {
  std::string out = "|";
  char open = '0';
  for (const Cell& cell : row) {
    if (cell.key != open) {
      if (open != '0') out += '}';
      if (cell.key != '0') out += std::string("{") + cell.key + ':';
      open = cell.key;
    }
    out += console::Utf8(cell.ch);
  }
  if (open != '0') out += '}';
  return out + "|";
}

std::string Place(const Picture& p) {
  return "row " + std::to_string(p.cursorRow) + ", column " + std::to_string(p.cursorCol);
}

// Expected and shown side by side, then the cursors, then the colours that '?' stands for.
std::string Report(const Picture& expected, const Picture& shown, const PtyTerm& term) {
  std::vector<std::string> left, right;
  std::size_t width = Width("expected");
  for (std::size_t r = 0; r < expected.rows.size(); ++r) {
    left.push_back(DrawRow(expected.rows[r]));
    right.push_back(DrawRow(shown.rows[r]));
    width = std::max(width, Width(left.back()));
  }
  auto pad = [&](const std::string& s) { return s + std::string(width - Width(s), ' '); };
  std::string out = "the screen does not show the picture (\"!\" marks what differs)\n";
  out += "     " + pad("expected") + "   shown\n";
  for (std::size_t r = 0; r < left.size(); ++r) {
    std::string number = std::to_string(r + 1);
    number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
    out += (expected.rows[r] == shown.rows[r] ? " " : "!") + number + " " + pad(left[r]) + "   " +
           right[r] + "\n";
  }
  out += std::string(SameCursor(expected, shown) ? " " : "!") + "cursor: expected " +
         (expected.cursorShown ? Place(expected) : "hidden") + ", shown " +
         (shown.cursorShown ? Place(shown) : "hidden at " + Place(shown)) + "\n";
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

::testing::AssertionResult Compare(const PtyTerm& term, const Picture& expected,
                                   const Legend& legend) {
  const Picture shown = Shown(term, legend, expected);
  if (Matches(expected, shown)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Report(expected, shown, term);
}

}  // namespace

::testing::AssertionResult ScreenMatches(const PtyTerm& term, const Legend& legend,
                                         std::string_view picture) {
  Picture expected;
  const std::string error = ParsePicture(picture, legend, term.Rows(), term.Cols(), expected);
  if (!error.empty()) return ::testing::AssertionFailure() << "bad picture: " << error;
  return Compare(term, expected, legend);
}

::testing::AssertionResult ExpectScreen(PtyTerm& term, const Legend& legend,
                                        std::string_view picture,
                                        std::chrono::milliseconds timeout) {
  Picture expected;
  const std::string error = ParsePicture(picture, legend, term.Rows(), term.Cols(), expected);
  if (!error.empty()) return ::testing::AssertionFailure() << "bad picture: " << error;
  term.WaitFor([&] { return term.Ended() || Matches(expected, Shown(term, legend, expected)); },
               timeout);
  return Compare(term, expected, legend);
}

::testing::AssertionResult ScreenShown(const char*, const char*, const char*, PtyTerm& term,
                                       const Legend& legend, std::string_view picture) {
  return ExpectScreen(term, legend, picture);
}

}  // namespace testing_pty
