#include "screen_picture.h"

#include <stdexcept>

#include "cp437.h"

namespace testing_pty {

namespace {

std::vector<char32_t> DecodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace

PictureRow ParseRow(std::string_view text, const Legend& legend) {
  PictureRow row;
  char key = '0';
  const std::vector<char32_t> cps = DecodeUtf8(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (key == '0' && cps[i] == U'{' && i + 2 < cps.size() && cps[i + 2] == U':' &&
        cps[i + 1] < 0x80 && legend.count(static_cast<char>(cps[i + 1]))) {
      key = static_cast<char>(cps[i + 1]);
      i += 2;
    } else if (key != '0' && cps[i] == U'}') {
      key = '0';
    } else {
      row.push_back({cps[i], key});
    }
  }
  return row;
}

std::string DrawRow(const PictureRow& row) {
  std::string out;
  char open = '0';
  for (const PictureCell& cell : row) {
    if (cell.key != open) {
      if (open != '0') out += '}';
      if (cell.key != '0') out += std::string("{") + cell.key + ':';
      open = cell.key;
    }
    out += console::Utf8(cell.ch);
  }
  if (open != '0') out += '}';
  return out;
}

std::string RenderScreen(const PtyTerm& term, const Legend& legend) {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    PictureRow row;
    for (int c = 1; c <= 80; ++c) {
      char key = '?';
      const Colors colors = term.ColorsAt(r, c);
      for (const auto& [k, v] : legend)
        if (v == colors) key = k;
      row.push_back({term.Char(r, c), key});
    }
    out += '|' + DrawRow(row) + "|\n";
  }
  // Colours outside the legend are named, so a failure says what was there instead.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      bool known = false;
      const Colors colors = term.ColorsAt(r, c);
      for (const auto& [k, v] : legend) known |= v == colors;
      if (!known) {
        out += "? at " + std::to_string(r) + "," + std::to_string(c) + ": fg " +
               std::to_string(colors.fg) + " bg " + std::to_string(colors.bg) + "\n";
        return out;
      }
    }
  return out;
}

std::string NormalForm(std::string_view expected, const Legend& legend) {
  std::string out;
  int rows = 0;
  std::size_t pos = 0;
  while (pos < expected.size()) {
    std::size_t end = expected.find('\n', pos);
    if (end == std::string_view::npos) end = expected.size();
    std::string_view line = expected.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() != '|' || line.back() != '|')
      throw std::invalid_argument("row without bars: " + std::string(line));
    line = line.substr(1, line.size() - 2);
    const PictureRow row = ParseRow(line, legend);
    if (row.size() != 80)
      throw std::invalid_argument("row of " + std::to_string(row.size()) +
                                  " cells: " + std::string(line));
    out += '|' + DrawRow(row) + "|\n";
    ++rows;
  }
  if (rows != 25) throw std::invalid_argument("expected screen needs 25 rows");
  return out;
}

std::string Rows(const std::vector<std::string>& rows, const Legend& legend, char filler) {
  std::string out;
  for (std::size_t r = 0; r < 25; ++r) {
    std::string row = r < rows.size() ? rows[r] : "";
    const std::size_t cells = ParseRow(row, legend).size();
    if (cells < 80) row.append(80 - cells, filler);
    out += '|' + row + "|\n";
  }
  return out;
}

}  // namespace testing_pty
