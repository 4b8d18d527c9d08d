/*
 * Parses generated BASIC lines strictly and carries each item out on a screen model as soon as it
 * is read. Number and Expect share one position in the line and move it past what they accept; a
 * mismatch throws through Wrong.
 */
#include "source_model.h"

#include <cctype>
#include <stdexcept>

namespace {

[[noreturn]] void Wrong(const std::string& line) {
  throw std::invalid_argument("not a generated line: " + line);
}

// Digits at line[at], which at then passes.
int Number(const std::string& line, std::size_t& at) {
  const std::size_t from = at;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
  // At most five digits, so stoi cannot overflow.
  if (at == from || at - from > 5) Wrong(line);
  return std::stoi(line.substr(from, at - from));
}

void Expect(const std::string& line, std::size_t& at, const std::string& text) {
  if (line.compare(at, text.size(), text) != 0) Wrong(line);
  at += text.size();
}

}  // namespace

console::Screen PaintedByModel(const std::vector<std::string>& lines) {
  console::Screen screen;
  screen.Clear();
  for (const std::string& line : lines) {
    std::size_t at = 0;
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      // The line number is checked for form but its value is dropped: lines run in the order
      // given.
      Number(line, at);
      Expect(line, at, " ");
    }
    if (line.compare(at, 8, "LOCATE  ") == 0) {
      at += 8;
      const int row = Number(line, at);
      Expect(line, at, ",1");
      if (at != line.size()) Wrong(line);
      screen.Place(row, 1, {}, {}, {});
      continue;
    }
    Expect(line, at, "PRINT ");
    // Stops at the last character, which must be the closing semicolon. PRINT TAB( 4);"World";
    // tabs to 4, passes the separator, prints World and leaves at on the final semicolon.
    for (bool first = true; at + 1 < line.size(); first = false) {
      if (!first) Expect(line, at, ";");
      if (line[at] == '"') {
        // Everything up to the next quote is literal, semicolons included, so a quote itself can
        // only come as CHR$(34).
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string::npos) Wrong(line);
        screen.Print(line.substr(at + 1, close - at - 1));
        at = close + 1;
      } else if (line.compare(at, 5, "CHR$(") == 0) {
        at += 5;
        const int code = Number(line, at);
        Expect(line, at, ")");
        if (code > 255) Wrong(line);
        screen.Print(std::string(1, static_cast<char>(code)));
      } else {
        Expect(line, at, "TAB( ");
        const int column = Number(line, at);
        Expect(line, at, ")");
        screen.TabTo(column);
      }
    }
    // Rejects a PRINT without its final semicolon; the size test comes first, so line[at] is in
    // range.
    if (at + 1 != line.size() || line[at] != ';') Wrong(line);
  }
  return screen;
}

std::vector<std::string> RowsOf(const console::Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) {
    std::string row;
    for (int c = 1; c <= kCols; ++c) row += static_cast<char>(screen.At(r, c).ch);
    rows.push_back(row);
  }
  return rows;
}
